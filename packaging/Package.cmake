# The Debian package that CPack makes (`cpack -G DEB` in the build folder): the
# programs dbf-derbalon and dbf-derbalon-cli with the files that packaging/ installs, under /usr, with the libraries it
# links found by dpkg-shlibdeps and the packages it needs at run time declared.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dbf-derbalon)
set(CPACK_PACKAGE_VENDOR "DBF-Derbalon")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "просмотр и правка таблиц dBase")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "DBF-Derbalon developers <dbf-derbalon@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Russian texts are loaded at start; the export writes SQLite and xlsx files
# through their libraries (dpkg-shlibdeps finds them too). The MIME type
# application/x-dbf and the icon theme come from the desktop's shared packages; the
# command-line program's completion from bash-completion.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libsqlite3-0, libxlsxwriter4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, hicolor-icon-theme, desktop-file-utils, bash-completion")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Открывает таблицы семейства dBase (данные .dbf, мемо-файлы .dbt, журналы .log)\nс русским текстом в кодовой странице DOS 866: показывает, правит, сжимает,\nсортирует, ищет и заменяет значения, создаёт новые таблицы, выгружает их\nв csv, json, sql, SQLite, xlsx и html. dbf-derbalon-cli делает то же\nиз командной строки, без окна.")
set(CPACK_STRIP_FILES ON)
include(CPack)
