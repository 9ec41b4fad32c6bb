# make run    installs what is missing, builds, packs samples/ and opens the package.
# make test   installs what is missing, builds and runs every test.
# make bench  builds and runs every benchmark (bench/; about 30 minutes): figures, baselines,
#             ratios and targets, also in build/bench/results.json. QUICK=1: a smoke run.
# make bench-quick  the same on a small corpus with two rounds (a minute or two).
# make fuzz   runs each fuzzer (packages, src/pe/, .mo) for ten minutes (make test: one).
# make screenshots  runs the end-to-end journeys that photograph the stub's windows and puts
#             the pictures into docs/screenshots/ (the README shows the main window).
# make build  builds without running anything: build/bin/quillspan, build/bin/quillspan-stub.exe
#             (x64) and build/bin/quillspan-stub-x86.exe.
# make package  builds, then makes build/packages/quillspan_<version>_amd64.deb (the packer,
#             its man page and documents) and quillspan-<version>-windows-x64.zip (quillspan.exe).
# On a machine without make, ./make.sh installs it first and then runs these targets.
SHELL := /bin/bash
ROOT := $(CURDIR)
BUILD := $(ROOT)/build
JOBS ?= $(shell nproc)
# The stub travels inside every package: its size is a feature, checked on every build.
# 160 KiB, the size the stub must stay within: 163,840 bytes since the English texts came,
# with link-time optimisation in one partition (CMakeLists.txt) over the runtime trims
# (src/stub/lean_runtime.cpp, lean_zlib.cpp). Its texts are kept in UTF-8, each message in
# one string a language (ui/message_catalogue.cpp); its resources take 3 KB. Debian's static
# zlib brings 2.7 KB of inflate functions the stub never calls: its inflate.o is one section.
# Then 2,560 bytes more for undoing by the files' identities, naming the user's files that
# could not be put back under a heading of their own, and reading a typed destination as
# Windows does; +512 for starting a setup that asks for administrator rights through the
# shell; +4,096 for windows laid out at each screen's resolution (win/dpi.*, the forms' new
# layout on a change of resolution, the tree's icons of that size); +1,024 for packages of
# format version 3: the QUILLSPAN_FORMAT resource, by which the stub declares it reads them,
# and sizes, free space and progress counted in 64 bits; +6,656 for side files (their table,
# each opened and checked with CNG's SHA-256 before use, and the payload read on through
# them); 512 less for asking a written file's identity of ntdll. Measured with GCC 12.
STUB_BUDGET := 178176
# The x86 stub, with 8 KB of room: larger than the x64 one, because its DWARF-2 unwinder and
# unwind tables (.eh_frame) are in the image, where x64 has the system's unwinder and the
# smaller .pdata and .xdata.
# Then 2,048 bytes more for the undo's changes and a kept file's own name, 5,632 for the
# elevated start and the layout at each resolution, and 1,024 for format version 3 (its
# resource, and 64-bit sizes, which take two registers each here), and 7,168 for side files.
STUB32_BUDGET := 211968
# The budgets hold for the toolchain they were measured on, Debian 12's MinGW-w64 (GCC 12):
# there a stub past its budget fails the build. Another GCC brings other libraries and code
# (docs/building.md gives the sizes on each), so there the build warns and goes on.
BUDGET_GCC := 12

.PHONY: deps build package run test test-large bench bench-quick fuzz fuzz-build screenshots clean

deps:
	@if [ "$$(id -u)" = 0 ]; then ./scripts/install-deps.sh; else echo "(not root: skipping package installation)"; fi

STUB := $(BUILD)/stub/bin/quillspan-stub.exe
STUB32 := $(BUILD)/stub32/bin/quillspan-stub.exe
STUBS := -DQUILLSPAN_STUB_EXE=$(STUB) -DQUILLSPAN_STUB_X86_EXE=$(STUB32)
MINGW := -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-x86_64.cmake
MINGW32 := -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-i686.cmake
STUB_ONLY := -DQUILLSPAN_MINGW_THREADS=win32 -DQUILLSPAN_STUB_ONLY=ON -DCMAKE_BUILD_TYPE=MinSizeRel
CONFIGURE := ./scripts/configure-tree.sh

# The size check of one stub: $(call check-size,NAME,FILE,BUDGET,COMPILER).
check-size = size=$$(stat -c %s $(2)); gcc=$$($(4) -dumpversion); gcc=$${gcc%%[.-]*}; \
  echo "$(1): $$size bytes (budget $(3), for GCC $(BUDGET_GCC); built with GCC $$gcc)"; \
  if [ $$size -gt $(3) ]; then \
    if [ "$$gcc" = $(BUDGET_GCC) ]; then echo "the $(1) is over its budget" >&2; exit 1; fi; \
    echo "warning: the $(1) is over its budget, which fails the build with GCC $(BUDGET_GCC) only" >&2; \
  fi

build: deps
	$(CONFIGURE) $(BUILD)/stub $(MINGW) $(STUB_ONLY)
	cmake --build $(BUILD)/stub -j $(JOBS)
	$(CONFIGURE) $(BUILD)/stub32 $(MINGW32) $(STUB_ONLY)
	cmake --build $(BUILD)/stub32 -j $(JOBS)
	$(CONFIGURE) $(BUILD)/win $(MINGW) -DCMAKE_BUILD_TYPE=MinSizeRel $(STUBS)
	cmake --build $(BUILD)/win -j $(JOBS)
	$(CONFIGURE) $(BUILD)/native -DCMAKE_BUILD_TYPE=RelWithDebInfo $(STUBS)
	cmake --build $(BUILD)/native -j $(JOBS)
	mkdir -p $(BUILD)/bin
	cp $(BUILD)/native/bin/quillspan $(STUB) $(BUILD)/win/bin/quillspan.exe $(BUILD)/bin/
	cp $(STUB32) $(BUILD)/bin/quillspan-stub-x86.exe
	# The packers in build/bin/ find their translations in build/share/locale/.
	rm -rf $(BUILD)/share/locale && mkdir -p $(BUILD)/share
	cp -r $(BUILD)/native/share/locale $(BUILD)/share/
	@$(call check-size,stub,$(STUB),$(STUB_BUDGET),x86_64-w64-mingw32-g++-win32)
	@$(call check-size,x86 stub,$(STUB32),$(STUB32_BUDGET),i686-w64-mingw32-g++-win32)

# CPack makes each tree's package from its install rules (cmake/packaging.cmake); the
# staging stays in the tree, the packages land in one folder, made afresh.
PACKAGES := $(BUILD)/packages
package: build
	rm -rf $(PACKAGES)
	cpack --config $(BUILD)/native/CPackConfig.cmake -B $(BUILD)/native/cpack \
	  -D CPACK_OUTPUT_FILE_PREFIX=$(PACKAGES)
	cpack --config $(BUILD)/win/CPackConfig.cmake -B $(BUILD)/win/cpack \
	  -D CPACK_OUTPUT_FILE_PREFIX=$(PACKAGES)
	@ls -l $(PACKAGES)

test: build fuzz-build package
	ctest --test-dir $(BUILD)/native --output-on-failure -j $(JOBS)
	./tests/build/installed_deb_packs_the_sample.sh $(PACKAGES)/quillspan_*_amd64.deb $(ROOT)
	./tests/build/windows_zip_is_self_contained.sh $(PACKAGES)/quillspan-*-windows-x64.zip
	QUILLSPAN_OWN_XVFB=1 ./scripts/with-xvfb.sh \
	  ctest --test-dir $(BUILD)/win --output-on-failure -j $(JOBS)
	for f in $(FUZZERS); do ./fuzz/run-fuzzer.sh $(BUILD)/fuzz/bin/$$f $(BUILD)/bin/quillspan 60 || exit 1; done

# Packages of gigabytes, packed, verified and extracted natively and through both stubs
# under Wine (tests/large/large_packages.sh): several minutes, and up to about 7 GB of disk
# for one case at a time. Not part of `make test`; CI runs it after it.
test-large: build
	QUILLSPAN_OWN_XVFB=1 ./scripts/with-xvfb.sh ./tests/large/large_packages.sh . $(BUILD)

# The package readers, src/pe/ and the .mo reader under libFuzzer with AddressSanitizer and
# UBSan (clang's own tree). `make test` runs each for a minute; `make fuzz` for FUZZ_SECONDS
# (default ten minutes) each.
FUZZERS := package_reader_fuzzer pe_image_fuzzer mo_catalogue_fuzzer
FUZZ_SECONDS ?= 600
fuzz-build: build
	$(CONFIGURE) $(BUILD)/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo $(STUBS)
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target $(FUZZERS)

fuzz: fuzz-build
	for f in $(FUZZERS); do ./fuzz/run-fuzzer.sh $(BUILD)/fuzz/bin/$$f $(BUILD)/bin/quillspan $(FUZZ_SECONDS) || exit 1; done

# The benchmarks' native baseline has a tree of its own: the project's native tree leaves
# bench/ out. Timed figures never run in `make test`.
bench: build
	cmake -S bench -B $(BUILD)/bench/native -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD)/bench/native -j $(JOBS)
	QUILLSPAN_OWN_XVFB=1 ./scripts/with-xvfb.sh python3 bench/run_benchmarks.py $(if $(QUICK),--quick)

bench-quick:
	$(MAKE) bench QUICK=1

screenshots: build
	./scripts/take-screenshots.sh $(BUILD)/win docs/screenshots

run: build
	./scripts/run-sample.sh

clean:
	rm -rf $(BUILD)
