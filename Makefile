# The two commands: `make play` starts the game, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=
STAGES ?= 1000
SEED ?= 1
CHECK_BUILD ?= build-check
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all setup configure build play test bench soak check fuzz clean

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
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# STAGES headless autoplayed stages; fails if memory grows per stage (see scripts/soak).
soak: build
	@scripts/soak --exe $(BUILD)/app/sinkhole --stages $(STAGES) --seed $(SEED)

# Every test and a 12-stage autoplay under AddressSanitizer + UBSan, in $(CHECK_BUILD).
check:
	@SINKHOLE_WITH_CLANG=1 scripts/setup-deps
	@JOBS=$(JOBS) scripts/check $(CHECK_BUILD)

# Each libFuzzer harness of tests/fuzz for FUZZ_SECONDS seconds (the sanitizer build, clang).
fuzz:
	@SINKHOLE_WITH_CLANG=1 scripts/setup-deps
	@JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz $(CHECK_BUILD)

clean:
	rm -rf $(BUILD) $(CHECK_BUILD)
