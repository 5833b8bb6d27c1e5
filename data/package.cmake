# The Debian package of the three programs: cpack -G DEB in a build folder, or
# scripts/package.sh. Its dependencies are those of the libraries the programs link
# (dpkg-shlibdeps) and of those they open when first used.
set(CPACK_GENERATOR DEB)
# cpack installs what is built without building everything first (the tests and benchmarks
# are not packaged); scripts/package.sh builds the targets the package takes.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CPACK_PACKAGE_NAME ksr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KSR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The workbook libraries are opened when first used, so dpkg-shlibdeps does not see them.
get_property(lazy GLOBAL PROPERTY KSR_LAZY_PACKAGES)
list(REMOVE_DUPLICATES lazy)
list(JOIN lazy ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Qt's own dialogs in the user's language; the exported workbooks opened in the desktop's program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "permissible currents and regimes of overhead power lines")
# The summary is the synopsis line; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KSR (КСР) is an engineering program for the operators of overhead power lines
of 6 to 750 kV. For every span of a line it computes the conductor temperature
from a heat balance, the stress and sag from the state equation, the clearances
to the ground and to crossed objects, and the permissible currents, anchored to
clearances measured in the field.
.
The package holds the window program ksrcalc, the batch tool ksr, the converter
ksrconv of release 1.9 files, the conductor, clearance and terminal equipment
catalogues, the Excel export templates and a demo network.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
