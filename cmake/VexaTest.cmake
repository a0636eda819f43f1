# vexa_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...] [LABELS l ...] [GUI])
# One QtTest executable, registered with ctest under the offscreen platform; GUI: labelled gui and
# run on the virtual display that scripts/test gives the gui tests, with the platform Qt picks
# there.
find_package(Qt6 REQUIRED COMPONENTS Test)
set(VEXA_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)

# With CI=true at configure time every tool a test needs must be found, and a test that skips any
# of its rows fails: in CI a missing tool would otherwise drop or skip tests without anyone seeing.
if("$ENV{CI}" STREQUAL "true")
    set(_vexa_strict_default ON)
else()
    set(_vexa_strict_default OFF)
endif()
option(VEXA_REQUIRE_TEST_TOOLS
    "Fail the configure on a missing test tool, and a test on a skipped row" ${_vexa_strict_default})

# QtTest's line for a skipped row, GoogleTest's, and the one of the CMake-script tests.
set(VEXA_SKIP_PATTERNS "SKIP   : " "\\[  SKIPPED \\]" "SKIPPED: ")

# vexa_find_test_tool(VAR program debian-package): find_program, which without the tool warns (its
# tests are left out) or, with VEXA_REQUIRE_TEST_TOOLS, stops the configure.
function(vexa_find_test_tool var program package)
    find_program(${var} ${program})
    if(NOT ${var})
        if(VEXA_REQUIRE_TEST_TOOLS)
            message(FATAL_ERROR "${program} (Debian ${package}) is missing; the tests need it "
                "(scripts/deps installs it)")
        endif()
        message(WARNING "${program} (Debian ${package}) not found: the tests that need it are "
            "left out")
    endif()
endfunction()

# vexa_test_skips(test ...): with VEXA_REQUIRE_TEST_TOOLS a skipped row fails the test; otherwise
# a test that skipped as a whole is shown as skipped (CMake-script tests).
function(vexa_test_skips)
    foreach(_test IN LISTS ARGN)
        if(VEXA_REQUIRE_TEST_TOOLS)
            set_property(TEST ${_test} APPEND PROPERTY FAIL_REGULAR_EXPRESSION
                ${VEXA_SKIP_PATTERNS})
        else()
            set_property(TEST ${_test} PROPERTY SKIP_REGULAR_EXPRESSION "SKIPPED: ")
        endif()
    endforeach()
endfunction()

function(vexa_add_test)
    cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE VEXA_TEST_DATA_DIR="${VEXA_TEST_DATA_DIR}")
    if(VEXA_SANITIZE)
        # Runs again once when LeakSanitizer's own tracer crashed at exit (see the script).
        add_test(NAME ${T_NAME}
            COMMAND ${CMAKE_SOURCE_DIR}/cmake/sanitized-test $<TARGET_FILE:${T_NAME}>)
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(_env "VEXA_STRICT_HOOKS=1;${T_ENV}")
    set(_labels ${T_LABELS})
    if(T_GUI)
        list(APPEND _labels gui)
    else()
        set(_env "QT_QPA_PLATFORM=offscreen;${_env}")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "${_env}"
        TIMEOUT ${T_TIMEOUT}
        LABELS "${_labels}")
    vexa_test_skips(${T_NAME})
endfunction()
