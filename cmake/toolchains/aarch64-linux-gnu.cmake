# Cross-builds for 64-bit ARM Linux with Debian's aarch64 toolchain against an arm64 system root
# (scripts/arm64-sysroot makes one from Debian's packages). Tests and tools built for the target
# run through qemu's user-mode emulator, with the system root as the dynamic loader's prefix.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

if(NOT SINKHOLE_ARM64_SYSROOT)
  set(SINKHOLE_ARM64_SYSROOT "$ENV{SINKHOLE_ARM64_SYSROOT}")
endif()
if(NOT SINKHOLE_ARM64_SYSROOT OR NOT EXISTS "${SINKHOLE_ARM64_SYSROOT}/usr/include")
  message(FATAL_ERROR "SINKHOLE_ARM64_SYSROOT must name an arm64 system root (scripts/arm64-sysroot makes one)")
endif()
# try_compile projects re-read this file: hand the root down to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SINKHOLE_ARM64_SYSROOT)

set(CMAKE_SYSROOT "${SINKHOLE_ARM64_SYSROOT}")
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${SINKHOLE_ARM64_SYSROOT}")

set(CMAKE_FIND_ROOT_PATH "${SINKHOLE_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the target's .pc files, and prefixes their paths with the root.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR} "${SINKHOLE_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${SINKHOLE_ARM64_SYSROOT}/usr/share/pkgconfig:${SINKHOLE_ARM64_SYSROOT}/usr/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${SINKHOLE_ARM64_SYSROOT}")

# What the cross-built tests run with (see sinkhole_test): the programs they start go through
# the emulator too, and Mesa draws with softpipe, since llvmpipe's code generator crashes under
# user-mode emulation (its generated code, not ours: every GL test passes with softpipe).
set(SINKHOLE_TEST_EMULATOR_ENV
  "SINKHOLE_TEST_EMULATOR=qemu-aarch64"
  "QEMU_LD_PREFIX=${SINKHOLE_ARM64_SYSROOT}"
  "GALLIUM_DRIVER=softpipe")
