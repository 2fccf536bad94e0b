# SPDX-License-Identifier: MIT
# A cross build for 64-bit ARM (the CMake preset arm64): Debian's aarch64-linux-gnu compilers
# and the libraries as :arm64 packages in their multiarch folders (scripts/install-deps.sh
# arm64). Programs built so run on this machine under qemu-aarch64, which the tests use.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
