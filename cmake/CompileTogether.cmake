# The files of a target are compiled several to a unit (CMake's unity build): they all include the
# same heavy headers (Qt's, the engine's, GoogleTest's), which one compile then parses once for
# several files, and the objects are fewer to link. This halves the time the tests take to
# compile, and cuts the program's own. Two files of one module therefore never define the same
# name at file scope, even in an anonymous namespace: scripts/tidy, which reads all the modules as
# one unit, reports a clash, between two modules as well.
function(flanoir_compile_together)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        foreach(target ${ARGN})
            # A fixture in an anonymous namespace is the base of its tests' classes; included
            # into the unit's file, the test file looks like a header to GCC, which warns about
            # exactly that.
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endforeach()
    endif()
endfunction()
