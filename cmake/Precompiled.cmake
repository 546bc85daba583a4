# Qt's headers are most of what each of our files costs to compile. Each family of targets parses
# them once into a precompiled header, and the targets of that family reuse it (REUSE_FROM): a
# header is only reusable by a compile with the same flags, which the modules of one family have
# (Debian's hardening flags from scripts/build included, since they are the same everywhere).
# Only headers outside the project go in: our own headers change too often, and a module must
# still name each header it uses, since only the headers of the modules it links are reachable.
#
# GCC ignores a precompiled header, with a warning (-Winvalid-pch, which CMake adds), whenever it
# cannot be used; the files then compile as before, only slower.

# QtCore only: the modules below the widgets.
set(FLANOIR_PCH_CORE
    <algorithm> <functional> <memory> <optional>
    <QCoreApplication> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QList>
    <QLoggingCategory> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl>)
# The widgets and the forms (and the engine's module, whose own headers stay out).
set(FLANOIR_PCH_WIDGETS ${FLANOIR_PCH_CORE} <QApplication> <QEvent> <QLabel> <QPainter> <QWidget>)
# The tests: GoogleTest and QtTest on top of each family.
set(FLANOIR_PCH_TESTS <gtest/gtest.h> <QSignalSpy> <QTemporaryDir> <QTest>)

# Each class's file includes its moc output (CMakeLists.txt), which leaves each target's
# mocs_compilation.cpp empty; compiled with its target's precompiled header, it still took seconds,
# all of them spent loading that header. Called once, on the top folder, after every target.
function(flanoir_compile_moc_files_without_pch directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            get_target_property(binary_dir ${target} BINARY_DIR)
            set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        flanoir_compile_moc_files_without_pch(${subdirectory})
    endforeach()
endfunction()
