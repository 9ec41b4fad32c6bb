# make run   installs what is missing, builds, packs samples/ and opens the package.
# make test  installs what is missing, builds and runs every test.
# make bench builds and runs the benchmarks under Wine (bench/).
# make build builds without running anything: build/bin/quillspan, build/bin/quillspan-stub.exe.
SHELL := /bin/bash
ROOT := $(CURDIR)
BUILD := $(ROOT)/build
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench clean

deps:
	@if [ "$$(id -u)" = 0 ]; then ./scripts/install-deps.sh; else echo "(not root: skipping package installation)"; fi

STUB := $(BUILD)/stub/bin/quillspan-stub.exe
MINGW := -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-x86_64.cmake

build: deps
	cmake -S . -B $(BUILD)/stub $(MINGW) -DQUILLSPAN_MINGW_THREADS=win32 \
	  -DQUILLSPAN_STUB_ONLY=ON -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
	cmake --build $(BUILD)/stub -j $(JOBS)
	cmake -S . -B $(BUILD)/win $(MINGW) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DQUILLSPAN_STUB_EXE=$(STUB) >/dev/null
	cmake --build $(BUILD)/win -j $(JOBS)
	cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUILLSPAN_STUB_EXE=$(STUB) >/dev/null
	cmake --build $(BUILD)/native -j $(JOBS)
	mkdir -p $(BUILD)/bin
	cp $(BUILD)/native/bin/quillspan $(STUB) $(BUILD)/win/bin/quillspan.exe $(BUILD)/bin/
	@echo "stub: $$(stat -c %s $(BUILD)/bin/quillspan-stub.exe) bytes"

test: build
	ctest --test-dir $(BUILD)/native --output-on-failure -j $(JOBS)
	QUILLSPAN_OWN_XVFB=1 ./scripts/with-xvfb.sh \
	  ctest --test-dir $(BUILD)/win --output-on-failure -j $(JOBS)

bench: build
	QUILLSPAN_OWN_XVFB=1 ./scripts/with-xvfb.sh cmake/wine-run.sh $(BUILD)/win/bin/dirtree_bench.exe

run: build
	./scripts/run-sample.sh

clean:
	rm -rf $(BUILD)
