# Front door. `make play` runs the game, `make test` builds and runs every test.
# Both install whatever system packages are missing first (Debian 12).

PACKAGES := build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
            libglm-dev libsdl2-dev libbullet-dev libstb-dev libgl1-mesa-dev libegl-dev \
            libgl1-mesa-dri fonts-dejavu-core tzdata xdg-utils nlohmann-json3-dev desktop-file-utils libgif-dev
BUILD    ?= build
SAN_BUILD ?= build-asan
JOBS     ?= $(shell nproc)
GEN      := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
SUDO     := $(if $(filter 0,$(shell id -u)),,sudo)
ARGS     ?=
PREFIX   ?= /usr/local

ifeq ($(SANITIZE),1)
TEST_BUILD := $(SAN_BUILD)
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DSTOMPEDE_SANITIZE=ON
else
TEST_BUILD := $(BUILD)
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Release
endif

.PHONY: setup play demo test test-sanitize fuzz bench soak build install clean
.PHONY: web web-setup web-serve test-web bench-web

setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja $(BUILD)/Makefile: | setup
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Release

build: setup
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The game alone (and its window icons); `make test` builds the tests and benchmarks.
play: setup
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target stompede stompede_icons
	./$(BUILD)/stompede $(ARGS)

# The headless engine demo: needs only the engine core, so it runs whatever state the game is in.
demo: setup
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target engine_demo
	./$(BUILD)/engine_demo

test: setup
	cmake -S . -B $(TEST_BUILD) $(GEN) $(TEST_FLAGS)
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(MAKE) test SANITIZE=1

# The long run of the fuzz tests (every file reader: settings, leaderboard, tuning, gold
# patterns, input and session files) and of the crash
# test (a real game killed at random moments). `make test` runs a short round of each.
# A new seed every time unless FUZZ_SEED says; a failure names the seed and the round.
FUZZ_RUNS  ?= 100000
CRASH_RUNS ?= 60
FUZZ_SEED  ?= $(shell date +%s)
fuzz: setup
	cmake -S . -B $(TEST_BUILD) $(GEN) $(TEST_FLAGS)
	cmake --build $(TEST_BUILD) -j $(JOBS)
	@echo "fuzz seed $(FUZZ_SEED)"
	cd $(TEST_BUILD) && STOMPEDE_FUZZ_RUNS=$(FUZZ_RUNS) STOMPEDE_CRASH_RUNS=$(CRASH_RUNS) STOMPEDE_FUZZ_SEED=$(FUZZ_SEED) \
	  ctest --output-on-failure -j $(JOBS) --timeout 3600 -R '^(StoreFuzz|LeaderboardFuzz|TuningFuzz|GoldPatternsFuzz|InputFileFuzz|SessionFuzz|Crash)\.'

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b $(ARGS) || exit 1; done

# The program, its content, the menu entry and the icons under PREFIX (sudo only when
# PREFIX is not yours: `make install PREFIX=~/.local` needs none).
install: build
	@if mkdir -p "$(PREFIX)" 2>/dev/null && [ -w "$(PREFIX)" ]; then \
	  cmake --install $(BUILD) --prefix "$(PREFIX)"; \
	else \
	  $(SUDO) cmake --install $(BUILD) --prefix "$(PREFIX)"; \
	fi

# Ten minutes of windowed autoplay on two cores of the software rasterizer, as a player
# runs it (no --stats): the memory high-water mark of a long session. Too long for `make bench`.
soak: build
	SDL_VIDEODRIVER=$${SDL_VIDEODRIVER:-offscreen} LP_NUM_THREADS=2 ./$(BUILD)/bench_program --soak $(ARGS)

# The game in a web browser (docs/web.md): `make web` lays out the page in build-web/
# for any static host, `make web-serve` serves it on 127.0.0.1:WEB_PORT, `make
# test-web` plays it in headless Chromium. SDL2 and Bullet for the web are built once
# from Debian's source packages into WEB_DEPS, kept outside the checkout so that a new
# clone (CI's) reuses them; WEB_DEPS=build-web-deps keeps them in the checkout.
WEB_BUILD ?= build-web
WEB_OBJ   ?= build-web-obj
WEB_DEPS  ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/stompede/web-deps-debian$(shell cut -d. -f1 /etc/debian_version 2>/dev/null)
WEB_PORT  ?= 8080
web-setup: setup
	web/setup.sh

web: web-setup
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target stompede_icon
	JOBS=$(JOBS) web/build.sh $(BUILD)/stompede_icon $(WEB_DEPS) $(WEB_OBJ) $(WEB_BUILD)

web-serve: web
	node web/serve.mjs $(WEB_BUILD) $(WEB_PORT)

test-web: web
	node web/test/test-web.mjs $(WEB_BUILD)

# The web build's figures (docs/web.md); ARGS=--soak adds ten minutes of autoplay.
bench-web: web
	node web/test/bench-web.mjs $(WEB_BUILD) $(ARGS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
