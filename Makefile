# Wrappers around CMake. `make run` and `make test` set up a fresh machine on their own.
BUILD_RUN   ?= build/run
BUILD_TEST  ?= build/test
BUILD_BENCH ?= build/bench
BUILD_PACKAGE ?= build/package
BUILD_PEERS ?= build/peers
BUILD_WINDOWS ?= build/windows
# Computed when a Windows target needs it (a hash of the dependency recipe).
WINDOWS_PREFIX = $(shell scripts/build-windows-deps --print-prefix)
JOBS        ?= $(shell nproc)

# ccache shares its objects between checkouts in other folders (a CI clone reuses a developer's
# build): paths under the checkout are hashed relative to it, the build folder not at all.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps run test lint bench package fake-peers clean windows-deps windows windows-test \
  windows-package

deps:
	scripts/install-deps

run: deps
	cmake -S . -B $(BUILD_RUN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTESSIVANE_BUILD_TESTS=OFF -DTESSIVANE_BUILD_BENCH=OFF
	cmake --build $(BUILD_RUN) --target tessivane tessivane-cli -j $(JOBS)
	$(BUILD_RUN)/src/tessivane

test: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSIVANE_SANITIZE=ON \
	  -DTESSIVANE_BUILD_TESTS=ON -DTESSIVANE_BUILD_BENCH=OFF
	cmake --build $(BUILD_TEST) -j $(JOBS)
	@# The fuzz targets build and run beside the tests, not before them.
	scripts/run-fuzzers > $(BUILD_TEST)/fuzz.log 2>&1 & fuzzing=$$!; \
	  (cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS) --timeout 300); tested=$$?; \
	  wait $$fuzzing; fuzzed=$$?; cat $(BUILD_TEST)/fuzz.log; \
	  test $$tested -eq 0 && test $$fuzzed -eq 0

# clang-tidy over src/ (.clang-tidy); CI runs it on the files the newest commit changed.
lint: deps
	scripts/lint

bench: deps
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTESSIVANE_BUILD_TESTS=OFF -DTESSIVANE_BUILD_BENCH=ON
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	scripts/run-benchmarks $(BUILD_BENCH)

package: deps
	cmake -S . -B $(BUILD_PACKAGE) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTESSIVANE_BUILD_TESTS=OFF -DTESSIVANE_BUILD_BENCH=OFF
	cmake --build $(BUILD_PACKAGE) --target tessivane tessivane-cli -j $(JOBS)
	cd $(BUILD_PACKAGE) && cpack -G DEB
	@ls -1 $(BUILD_PACKAGE)/*.deb

# A fake MARVU marketplace and vendor cloud on 127.0.0.1 (ARGS="--port 8443 --cloud-port 8444").
fake-peers: deps
	cmake -S . -B $(BUILD_PEERS) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTESSIVANE_BUILD_TESTS=ON -DTESSIVANE_BUILD_BENCH=OFF
	cmake --build $(BUILD_PEERS) --target tessivane-fake-peers -j $(JOBS)
	$(BUILD_PEERS)/tests/tessivane-fake-peers $(ARGS)

# Windows, cross-built with mingw-w64 against libraries built from Debian's sources
# (scripts/build-windows-deps: about an hour the first time, then nothing), tested under Wine.
windows-deps:
	scripts/install-deps --windows
	scripts/build-windows-deps

windows: windows-deps
	TESSIVANE_WINDOWS_PREFIX=$(WINDOWS_PREFIX) PKG_CONFIG_LIBDIR=$(WINDOWS_PREFIX)/lib/pkgconfig \
	  cmake -S . -B $(BUILD_WINDOWS) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DTESSIVANE_WINDOWS_PREFIX=$(WINDOWS_PREFIX) -DCMAKE_PREFIX_PATH=$(WINDOWS_PREFIX) \
	  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
	  -DTESSIVANE_BUILD_TESTS=ON -DTESSIVANE_BUILD_BENCH=OFF -DTESSIVANE_WERROR=ON
	PKG_CONFIG_LIBDIR=$(WINDOWS_PREFIX)/lib/pkgconfig cmake --build $(BUILD_WINDOWS) -j $(JOBS)

windows-test: windows
	scripts/run-windows-tests $(BUILD_WINDOWS)

windows-package: windows
	scripts/package-windows $(BUILD_WINDOWS)

clean:
	rm -rf build
