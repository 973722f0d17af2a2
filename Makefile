# Quick start: `make run` builds and starts Quellar; `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build build-program run test test-fast test-asan test-tsan test-compilers test-soak soak build-asan build-fuzz bench clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone, without the tests, the tools and the benchmark.
build-program: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quellar

# The program runs in a working folder of its own, with the default image
# folder "D:/Halvoria/" and the world outline file ready inside it.
run: build-program run/WorldOutlineData.dat
	@mkdir -p run/D:/Halvoria
	cd run && ../$(BUILD_DIR)/quellar

# The shipped outline replaces the working folder's copy only when it is the newer one, so an
# outline of one's own put there stays until the shipped file changes.
run/WorldOutlineData.dat: data/WorldOutlineData.dat
	@mkdir -p run
	cp $< $@

# Each suite runs with a temporary folder of its own (TMPDIR) and fails when
# anything is left in it: a test cleans up after itself, pass or fail.
WITH_TMPDIR = $(CURDIR)/tools/with_test_tmpdir.sh

test: build
	cd $(BUILD_DIR) && $(WITH_TMPDIR) test-tmp ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(MAKE) test-compilers test-asan test-tsan test-soak

test-fast: build
	cd $(BUILD_DIR) && $(WITH_TMPDIR) test-tmp ctest --output-on-failure --no-tests=error -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLAR_SANITIZE=address
	cmake --build build-asan -j $(JOBS)

test-asan: build-asan
	cd build-asan && $(WITH_TMPDIR) test-tmp ctest --output-on-failure --no-tests=error -j $(JOBS)

# The fuzz targets of tests/fuzz, in a clang build with AddressSanitizer + UBSan and libFuzzer.
build-fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-19 \
	      -DQUELLAR_SANITIZE=address -DQUELLAR_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

# The soak (tools/soak.py, tools/fuzz.sh): every scenario for 6000 frames and 400 random
# key scripts of 1000 frames under AddressSanitizer + UBSan, then each fuzz target for a
# million inputs. Any failure is printed with the command that replays it.
soak: build-asan build-fuzz
	tools/soak.py run --headless build-asan/quellar-headless --jobs $(JOBS) \
	  --scenario-frames 6000 --scripts 400 --script-frames 1000
	tools/fuzz.sh build-fuzz runs 1000000 $(JOBS)

# Its short version, part of make test.
test-soak: build-asan build-fuzz
	$(WITH_TMPDIR) build-asan/soak-tmp tools/soak.py run --headless build-asan/quellar-headless --jobs $(JOBS) \
	  --scenario-frames 300 --scripts 24 --script-frames 300
	$(WITH_TMPDIR) build-fuzz/fuzz-tmp tools/fuzz.sh build-fuzz seconds 5 $(JOBS)

# A second compiler must compute exactly what the first does: every scenario's
# dump and screenshot from a clang build are compared with the GCC build's.
test-compilers: build
	cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-19
	cmake --build build-clang -j $(JOBS) --target quellar-headless
	$(WITH_TMPDIR) build-clang/compare-tmp tools/compare_builds.sh $(BUILD_DIR)/quellar-headless \
	  build-clang/quellar-headless build-clang/compare

test-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLAR_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS) --target platform_runtime_test parallel_chunks_test comet_flight_test \
	  integration_kernel_test
	cd build-tsan && $(WITH_TMPDIR) test-tmp ctest --output-on-failure --no-tests=error -j $(JOBS) -L threads

bench: build
	cd $(BUILD_DIR) && ./quellar-bench

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-clang build-fuzz
