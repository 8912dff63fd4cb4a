# The two commands of the README: `make run` and `make test`.
BUILD ?= build
BUILD_ASAN ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run build test test-sanitize phone-test-packages sim server audio clean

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

test: build phone-test-packages
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The browser tests of the phones drive Chromium (scripts/packages.txt) with
# playwright-core, installed from tests/phones/package-lock.json; without
# npm they skip and say why.
phone-test-packages:
	@if command -v npm >/dev/null 2>&1; then \
	  (cd tests/phones && npm ci --no-audit --no-fund --loglevel=error) || \
	    echo "make test: the Node packages in tests/phones could not be installed; the phones' browser tests skip"; \
	else \
	  echo "make test: npm was not found; the phones' browser tests skip (install Node.js to run them)"; \
	fi

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: phone-test-packages
	CMAKE_BUILD_TYPE=Debug scripts/setup.sh $(BUILD_ASAN) -DGRAVITAG_SANITIZE=ON -DGRAVITAG_BENCH=OFF -DGRAVITAG_WERROR=ON
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 900

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
