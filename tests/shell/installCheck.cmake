# Installs the build into a fresh folder and checks that the program, its desktop entry and
# the window icon the entry names are there. Run with -DBUILD_DIR=... -DWORK_DIR=...
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK_DIR}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(desktop "${WORK_DIR}/share/applications/tessaly.desktop")
foreach(file bin/tessaly share/applications/tessaly.desktop
             share/icons/hicolor/32x32/apps/tessaly.png share/icons/hicolor/64x64/apps/tessaly.png
             share/icons/hicolor/128x128/apps/tessaly.png)
    if(NOT EXISTS "${WORK_DIR}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(STRINGS "${desktop}" entry)
foreach(line "Type=Application" "Exec=tessaly" "Icon=tessaly" "Name=Tessaly")
    list(FIND entry "${line}" at)
    if(at LESS 0)
        message(FATAL_ERROR "desktop entry lacks ${line}")
    endif()
endforeach()
# A PNG of the size its folder says: width and height are big-endian at bytes 16 and 20.
file(READ "${WORK_DIR}/share/icons/hicolor/64x64/apps/tessaly.png" header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 magic)
string(SUBSTRING "${header}" 32 16 size)
if(NOT magic STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "0000004000000040")
    message(FATAL_ERROR "the 64x64 icon is not a 64 by 64 PNG: ${header}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
