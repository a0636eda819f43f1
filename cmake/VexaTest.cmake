# vexa_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...] [LABELS l ...])
# One QtTest executable, registered with ctest under the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
set(VEXA_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)

function(vexa_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE VEXA_TEST_DATA_DIR="${VEXA_TEST_DATA_DIR}")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VEXA_STRICT_HOOKS=1;${T_ENV}"
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}")
endfunction()
