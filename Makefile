# make run    installs what is missing, builds, packs samples/ and opens the package.
# make test   installs what is missing, builds and runs every test.
# make bench  builds and runs every benchmark (bench/; about 20 minutes): figures, baselines,
#             ratios and targets, also in build/bench/results.json. QUICK=1: a smoke run.
# make bench-quick  the same on a small corpus with two rounds (a minute or two).
# make fuzz   runs the package readers' fuzzer for ten minutes (make test runs it for one).
# make screenshots  runs the end-to-end journeys alone and puts their pictures of the stub's
#             windows into docs/screenshots/ (the README shows the main window).
# make build  builds without running anything: build/bin/quillspan, build/bin/quillspan-stub.exe.
# On a machine without make, ./make.sh installs it first and then runs these targets.
SHELL := /bin/bash
ROOT := $(CURDIR)
BUILD := $(ROOT)/build
JOBS ?= $(shell nproc)
# The stub travels inside every package: its size is a feature, checked on every build.
# 188 KiB: the stub is 184,320 bytes since the runtime trims (lean_runtime.cpp,
# lean_zlib.cpp) and the stub's -fno-ipa-sra -fno-ipa-cp, with the extraction's folder hold
# and read-ahead and the deferred shell libraries; this leaves 8 KB of room. The target is
# 160 KB (bench/ reports it): most of what remains is our own code, whose unused functions
# ld cannot drop (it keeps every .pdata, and they point at all code).
STUB_BUDGET := 192512

.PHONY: deps build run test bench bench-quick fuzz fuzz-build screenshots clean

deps:
	@if [ "$$(id -u)" = 0 ]; then ./scripts/install-deps.sh; else echo "(not root: skipping package installation)"; fi

STUB := $(BUILD)/stub/bin/quillspan-stub.exe
MINGW := -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-x86_64.cmake
CONFIGURE := ./scripts/configure-tree.sh

build: deps
	$(CONFIGURE) $(BUILD)/stub $(MINGW) -DQUILLSPAN_MINGW_THREADS=win32 \
	  -DQUILLSPAN_STUB_ONLY=ON -DCMAKE_BUILD_TYPE=MinSizeRel
	cmake --build $(BUILD)/stub -j $(JOBS)
	$(CONFIGURE) $(BUILD)/win $(MINGW) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DQUILLSPAN_STUB_EXE=$(STUB)
	cmake --build $(BUILD)/win -j $(JOBS)
	$(CONFIGURE) $(BUILD)/native -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUILLSPAN_STUB_EXE=$(STUB)
	cmake --build $(BUILD)/native -j $(JOBS)
	mkdir -p $(BUILD)/bin
	cp $(BUILD)/native/bin/quillspan $(STUB) $(BUILD)/win/bin/quillspan.exe $(BUILD)/bin/
	@size=$$(stat -c %s $(STUB)); echo "stub: $$size bytes (budget $(STUB_BUDGET))"; \
	  if [ $$size -gt $(STUB_BUDGET) ]; then echo "the stub is over its budget" >&2; exit 1; fi

test: build fuzz-build
	ctest --test-dir $(BUILD)/native --output-on-failure -j $(JOBS)
	QUILLSPAN_OWN_XVFB=1 ./scripts/with-xvfb.sh \
	  ctest --test-dir $(BUILD)/win --output-on-failure -j $(JOBS)
	./fuzz/run-fuzzer.sh $(FUZZER) $(BUILD)/bin/quillspan 60

# The package readers under libFuzzer with AddressSanitizer and UBSan (clang's own tree).
# `make test` runs it for a minute; `make fuzz` for FUZZ_SECONDS (default ten minutes).
FUZZER := $(BUILD)/fuzz/bin/package_reader_fuzzer
FUZZ_SECONDS ?= 600
fuzz-build: build
	$(CONFIGURE) $(BUILD)/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLSPAN_STUB_EXE=$(STUB)
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target package_reader_fuzzer

fuzz: fuzz-build
	./fuzz/run-fuzzer.sh $(FUZZER) $(BUILD)/bin/quillspan $(FUZZ_SECONDS)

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
