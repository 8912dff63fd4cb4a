# The two commands of the README: `make run` and `make test`.
BUILD ?= build
BUILD_ASAN ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run build test test-sanitize sim server audio clean

build:
	scripts/setup.sh $(BUILD) $(CMAKE_EXTRA)

run: build
	$(BUILD)/apps/gravitag/gravitag $(ARGS)

sim: build
	$(BUILD)/apps/gravitag-sim/gravitag-sim $(ARGS)

server: build
	$(BUILD)/apps/gravitag-server/gravitag-server $(ARGS)

# Renders the game's music and sound effects again into assets/audio.
audio: build
	$(BUILD)/tools/compose/gravitag-compose --out assets/audio $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	CMAKE_BUILD_TYPE=Debug scripts/setup.sh $(BUILD_ASAN) -DGRAVITAG_SANITIZE=ON -DGRAVITAG_BENCH=OFF -DGRAVITAG_WERROR=ON
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 900

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
