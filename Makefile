# The two commands: `make play` starts the game, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=
STAGES ?= 1000
SEED ?= 1
CHECK_BUILD ?= build-check
FUZZ_SECONDS ?= 60
# Warnings are errors (with -Wshadow and -Wconversion), here and in CI, which runs `make test`.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release -DSINKHOLE_WERROR=ON

.PHONY: all setup configure build play test bench soak check fuzz balance clean arm64 test-arm64 play-arm64

all: build

setup:
	@scripts/setup-deps

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null

build: configure
	@GNUMAKEFLAGS=--no-print-directory cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/app/sinkhole $(ARGS)

test: build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@scripts/bench --build $(BUILD)

# STAGES headless autoplayed stages; fails if memory grows per stage (see scripts/soak).
soak: build
	@scripts/soak --exe $(BUILD)/app/sinkhole --stages $(STAGES) --seed $(SEED)

# Bot-played stages of every level, profile and seed, plotted into balance/report.html.
SEEDS ?= 50
balance: build
	@SINKHOLE_WITH_PLOTS=1 scripts/setup-deps
	@/usr/bin/python3 scripts/balance --exe $(BUILD)/app/sinkhole --seeds $(SEEDS) --jobs $(JOBS) --out balance

# Every test and a 12-stage autoplay under AddressSanitizer + UBSan, in $(CHECK_BUILD).
check:
	@SINKHOLE_WITH_CLANG=1 scripts/setup-deps
	@JOBS=$(JOBS) scripts/check $(CHECK_BUILD)

# Each libFuzzer harness of tests/fuzz for FUZZ_SECONDS seconds (the sanitizer build, clang).
fuzz:
	@SINKHOLE_WITH_CLANG=1 scripts/setup-deps
	@JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz $(CHECK_BUILD)

# The same project cross-built for 64-bit ARM Linux and run under qemu's user-mode emulator,
# against an arm64 system root made from Debian's packages (scripts/arm64-sysroot).
BUILD_ARM64 ?= build-arm64
ARM64_ROOT = $(shell scripts/arm64-sysroot | tail -n 1)

arm64:
	@root="$(ARM64_ROOT)"; test -n "$$root" && \
	  cmake -S . -B $(BUILD_ARM64) $(CMAKE_FLAGS) \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake -DSINKHOLE_ARM64_SYSROOT="$$root" > /dev/null && \
	  GNUMAKEFLAGS=--no-print-directory cmake --build $(BUILD_ARM64) -j $(JOBS)

test-arm64: arm64
	cd $(BUILD_ARM64) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS) --timeout 600

play-arm64: arm64
	QEMU_LD_PREFIX="$(ARM64_ROOT)" GALLIUM_DRIVER=softpipe qemu-aarch64 $(BUILD_ARM64)/app/sinkhole $(ARGS)

clean:
	rm -rf $(BUILD) $(CHECK_BUILD) $(BUILD_ARM64)
