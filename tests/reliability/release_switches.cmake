# A release build ignores the environment switches of the tests: the files that read them, as a
# build without the test switches compiles them, hold none of their names, while the test build's
# web helper does (so that the look would find a name where there is one).
# -DRELEASE_OBJECTS=a.o|b.o|...  -DSWITCHED=<the test build's web helper>
set(_names "ORVANE_WEB_TEST_HOOKS|ORVANE_WEB_HELPER|VEXA_STRICT_HOOKS")
string(REPLACE "|" ";" _objects "${RELEASE_OBJECTS}")
list(LENGTH _objects _count)
if(_count LESS 3)
    message(FATAL_ERROR "expected the three objects of the release files, got: ${RELEASE_OBJECTS}")
endif()
foreach(_object IN LISTS _objects)
    file(STRINGS "${_object}" _found REGEX "${_names}")
    if(_found)
        message(FATAL_ERROR "${_object} reads a test switch: ${_found}")
    endif()
endforeach()
file(STRINGS "${SWITCHED}" _found REGEX "ORVANE_WEB_TEST_HOOKS")
if(NOT _found)
    message(FATAL_ERROR "the test build's helper ${SWITCHED} names no test switch")
endif()
message(STATUS "${_count} release objects read no test switch")
