# Cross-build for 64-bit ARM (Raspberry Pi OS 64-bit, Debian arm64) on a Debian amd64 machine:
#     cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
# scripts/package --arch arm64 does it all. Needs, beside the amd64 build's packages and with
# "dpkg --add-architecture arm64": crossbuild-essential-arm64, and the arm64 development packages
# (qt6-base-dev:arm64 and the others that scripts/deps --arch arm64 lists). The arm64 libraries
# install in Debian's multiarch folders (/usr/lib/aarch64-linux-gnu), so the target's root is the
# system's own root: what keeps the two architectures apart is the compiler's multiarch triplet,
# which CMake and pkg-config search by.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(FLANOIR_TARGET_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${FLANOIR_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FLANOIR_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${FLANOIR_TARGET_TRIPLET})

# Programs run on this machine; libraries, headers and CMake packages come from the arm64 ones.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without this, pkg-config would answer with the amd64 libsystemd.
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/${FLANOIR_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Qt's code generators (moc, rcc, uic) run here. Debian's arm64 Qt is not built as a cross Qt, so
# it needs no QT_HOST_PATH: its CMake packages name the generators by their path,
# /usr/lib/qt6/libexec, where this machine's own are installed (qt6-base-dev-tools, which serves
# every architecture).

# The arm64 test executables run under user-mode emulation, with the arm64 loader and libraries
# taken from the multiarch folders of this root: GoogleTest's discovery at build time, and ctest.
find_program(FLANOIR_ARM64_EMULATOR qemu-aarch64-static)
if(FLANOIR_ARM64_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${FLANOIR_ARM64_EMULATOR} -L /)
endif()
