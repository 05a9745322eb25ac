# Shared target helpers: every subsystem library and every test is declared the same way,
# so adding a source or a test file needs no CMake edit.

# tarn_add_library(<name> [SUBDIRS dir...] [DEPS target...] [SEPARATE source...])
# Builds tarn_<name> from the sources, forms and resources of the current folder and the
# given subfolders. main.cpp files are left to the executables.
# The sources are compiled eight to a unit: each source of this program includes much the same
# Qt and form headers, and parsing them once per eight sources more than halves a fresh build.
# SEPARATE names the sources (relative to the current folder) compiled on their own, because
# file-local helpers of theirs share a name with a neighbour's.
function(tarn_add_library name)
    cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS;SEPARATE" ${ARGN})
    set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(sub ${ARG_SUBDIRS})
        list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
    endforeach()
    set(sources)
    foreach(dir ${dirs})
        file(GLOB found CONFIGURE_DEPENDS
            ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(NOT sources)
        # A subsystem folder with no sources yet still stands in the link order.
        add_library(tarn_${name} INTERFACE)
        target_include_directories(tarn_${name} INTERFACE ${dirs})
        target_link_libraries(tarn_${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(tarn_${name} STATIC ${sources})
    # The generated form headers are public too, so a dialog may hold its form by value and
    # its tests may reach the widgets through it.
    target_include_directories(tarn_${name} PUBLIC ${dirs}
        ${CMAKE_CURRENT_BINARY_DIR}/tarn_${name}_autogen/include)
    target_link_libraries(tarn_${name} PUBLIC ${ARG_DEPS})
    set_target_properties(tarn_${name} PROPERTIES AUTOUIC_SEARCH_PATHS "${dirs}"
        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(ARG_SEPARATE)
        set_source_files_properties(${ARG_SEPARATE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()

# tarn_add_folder_tests(<folder> <libraries...>)
# Every tests/<folder>/tst_*.cpp becomes one Qt Test executable, registered with CTest
# under <folder>/<name> and labelled <folder>. A program named in TARN_TEST_PARTS
# ("<name>=<parts>" entries) is registered as <folder>/<name>_<i>of<parts> instead: each part
# runs every parts-th of its rows (tarn_test_part, tests/frame), or with "<name>=<parts>:blocks"
# a run of rows that follow one another, and fails unless it ran each of them and each passed;
# CTest runs the parts side by side. tarn_tests_of() gives the names a program was registered
# under.
function(tarn_add_folder_tests folder)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_*.cpp)
    # The sanitizers' slow unwinding makes the longest tests (a whole demo session) run
    # three to four times as long. Qt Test's own watchdog, which ends a program whose test
    # function (one row of it) runs longer than QTEST_FUNCTION_TIMEOUT (300 s unless set),
    # is given the same time.
    set(tarn_test_timeout 300)
    if(TARN_ADDRESS_SANITIZER)
        set(tarn_test_timeout 1200)
    endif()
    math(EXPR tarn_function_timeout_ms "${tarn_test_timeout} * 1000")
    foreach(test ${tests})
        get_filename_component(name ${test} NAME_WE)
        add_executable(${name} ${test})
        target_link_libraries(${name} PRIVATE tarn_testsupport ${ARGN})
        set(parts 1)
        set(dealing turns)
        foreach(entry ${TARN_TEST_PARTS})
            if(entry MATCHES "^${name}=([0-9]+)(:blocks)?$")
                set(parts ${CMAKE_MATCH_1})
                if(CMAKE_MATCH_2)
                    set(dealing blocks)
                endif()
            endif()
        endforeach()
        set(registered)
        if(parts GREATER 1)
            foreach(part RANGE 1 ${parts})
                set(test_name ${folder}/${name}_${part}of${parts})
                add_test(NAME ${test_name}
                         COMMAND tarn_test_part $<TARGET_FILE:${name}> ${part} ${parts}
                                 ${dealing})
                list(APPEND registered ${test_name})
            endforeach()
        else()
            add_test(NAME ${folder}/${name} COMMAND ${name})
            set(registered ${folder}/${name})
        endif()
        set_property(GLOBAL PROPERTY TARN_TESTS_OF_${name} ${registered})
        set_tests_properties(${registered} PROPERTIES
            LABELS ${folder}
            TIMEOUT ${tarn_test_timeout}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARN_SOURCE_DIR=${PROJECT_SOURCE_DIR};QTEST_FUNCTION_TIMEOUT=${tarn_function_timeout_ms}")
        file(STRINGS ${test} webengine_main REGEX "TARN_(APP_)?WEBENGINE_TEST_MAIN\\(")
        if(webengine_main)
            tarn_webengine_leak_rules(${registered})
        endif()
    endforeach()
endfunction()

# tarn_x11_leak_rules(<test>...): in the sanitizer build, the given tests (those that run on
# the X server) take the leak suppressions of tests/lsan-x11.supp beside those of
# tests/lsan-qt.supp, which every test has: the session bus connection that Qt's X11 platform
# opens keeps its buffer for good. The other tests keep the smaller set.
function(tarn_x11_leak_rules)
    tarn_combined_leak_rules(lsan-qt-x11.supp "lsan-qt.supp;lsan-x11.supp" ${ARGN})
endfunction()

# tarn_webengine_leak_rules(<test>...): the X11 rules, and for the tests of Qt WebEngine views
# those of tests/lsan-webengine.supp, which their fast unwinding needs (see that file).
# Qt WebEngine's Chromium allocates so much that the sanitizer's slow unwinder (see test.sh)
# makes a test of its views run for many minutes: such a test keeps the fast one. Its leaks are
# still reported, with stacks that end sooner.
function(tarn_webengine_leak_rules)
    if(TARN_ADDRESS_SANITIZER)
        set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION
            "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=1")
    endif()
    tarn_combined_leak_rules(lsan-qt-x11-webengine.supp
        "lsan-qt.supp;lsan-x11.supp;lsan-webengine.supp" ${ARGN})
endfunction()

# tarn_combined_leak_rules(<file> <parts> <test>...): in the sanitizer build, the given tests
# take the leak suppressions of the named files of tests/, joined in the build folder's <file>.
function(tarn_combined_leak_rules file parts)
    if(NOT TARN_ADDRESS_SANITIZER)
        return()
    endif()
    # The sanitizers read one suppressions file, the last one named.
    set(combined ${CMAKE_BINARY_DIR}/${file})
    set(rules)
    set(sources)
    foreach(part ${parts})
        set(source ${PROJECT_SOURCE_DIR}/tests/${part})
        list(APPEND sources ${source})
        file(READ ${source} text)
        string(APPEND rules "${text}\n")
    endforeach()
    file(CONFIGURE OUTPUT ${combined} CONTENT "${rules}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION
        "LSAN_OPTIONS=string_append::suppressions=${combined}")
endfunction()

# tarn_tests_of(<variable> <program>): the CTest names of a test program (one, or one a part).
function(tarn_tests_of variable name)
    get_property(registered GLOBAL PROPERTY TARN_TESTS_OF_${name})
    if(NOT registered)
        message(FATAL_ERROR "tarn_tests_of: no test program ${name}")
    endif()
    set(${variable} ${registered} PARENT_SCOPE)
endfunction()

# tarn_add_benchmark(<name> <libraries...>) builds bench/<name>.cpp; benchmarks are not tests.
function(tarn_add_benchmark name)
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()
