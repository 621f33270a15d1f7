cmake_minimum_required(VERSION 3.25)
# Fails a check whose tool is not installed, naming the package to install.
message(FATAL_ERROR "${MISSING} is not installed: install the Debian package ${PACKAGE} (scripts/setup.sh does)")
