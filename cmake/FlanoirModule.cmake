# Each folder is one module. A module's headers are reachable only by the targets that link it:
# every module gets an include folder of its own in the build tree, holding just a link to its
# source folder, so "#include "walk/WalkController.h"" compiles only where the walk is a
# dependency and the build refuses an include that breaks the module rules.
function(flanoir_module_includes target)
    get_filename_component(module ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${CMAKE_BINARY_DIR}/modules/${module})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${module} SYMBOLIC COPY_ON_ERROR)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
