# Runs the Windows build under wine, against wine's own VerifyVersionInfoW, once per reported
# Windows version.   -DBIN_DIR=<Windows build's bin> -DPREFIX_DIR=<wine prefix to use>
find_program(_wine NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
find_program(_wineserver NAMES wineserver64 wineserver PATHS /usr/lib/wine /usr/lib64/wine)
if(NOT _wine)
    message("SKIPPED: wine64 is not installed")
    return()
endif()
set(_host ${BIN_DIR}/kestrel_wine_host.exe)
set(_bare_host ${BIN_DIR}/kestrel_wine_host_unmanifested.exe)
set(_dll ${BIN_DIR}/kestrel_plugin.dll)
if(NOT EXISTS ${_host} OR NOT EXISTS ${_bare_host} OR NOT EXISTS ${_dll})
    message("SKIPPED: the Windows build is not there (no cross compiler)")
    return()
endif()

set(ENV{WINEPREFIX} ${PREFIX_DIR})
set(ENV{WINEDEBUG} -all)
# No Mono or Gecko: nothing here needs them, and a fresh prefix would ask to fetch them.
set(ENV{WINEDLLOVERRIDES} "mscoree=;mshtml=")

# version name, the ending the manifested host must see, the ending the bare host must see
set(_table
    "win10|10+|8"
    "win81|8|8"
    "win8|8|8"
    "win7|7|7"
    "vista|none|none"
    "winxp64|none|none")

# Output goes to files, not pipes: the wineserver that the first run starts inherits its
# outputs, and a pipe would stay open, and be waited for, until that server exits.
set(_log ${PREFIX_DIR}-out.txt)
set(_err_log ${PREFIX_DIR}-err.txt)

set(_failed FALSE)
foreach(_row IN LISTS _table)
    string(REPLACE "|" ";" _row "${_row}")
    list(GET _row 0 _version)
    list(GET _row 1 _expected)
    list(GET _row 2 _bare_expected)
    execute_process(COMMAND ${_wine} winecfg -v ${_version} RESULT_VARIABLE _rc
                    OUTPUT_FILE ${_log} ERROR_FILE ${_log})
    if(NOT _rc EQUAL 0)
        if(_version STREQUAL "win10")
            message("SKIPPED: wine cannot run here (winecfg failed with ${_rc})")
            return()
        endif()
        message(SEND_ERROR "winecfg -v ${_version} failed")
        set(_failed TRUE)
        continue()
    endif()
    foreach(_run "${_host}|${_expected}" "${_bare_host}|${_bare_expected}")
        string(REPLACE "|" ";" _run "${_run}")
        list(GET _run 0 _exe)
        list(GET _run 1 _ending)
        # A run that fails having written nothing at all is wine not starting the program (seen
        # once on a loaded machine, where the same row passed alone): it is run once more. A
        # program that fails says why, and fails again.
        foreach(_attempt 1 2)
            execute_process(COMMAND ${_wine} ${_exe} ${_dll} ${_ending}
                            OUTPUT_FILE ${_log} ERROR_FILE ${_err_log} RESULT_VARIABLE _rc)
            file(READ ${_log} _out)
            file(READ ${_err_log} _err)
            string(STRIP "${_out}${_err}" _said)
            if(_rc EQUAL 0 OR NOT _said STREQUAL "")
                break()
            endif()
            message(STATUS "${_version} ${_exe}: failed (${_rc}) without a word; once more")
        endforeach()
        get_filename_component(_name ${_exe} NAME_WE)
        string(STRIP "${_out}" _out)
        message(STATUS "${_version} ${_name}: ${_out}")
        if(NOT _rc EQUAL 0)
            message(SEND_ERROR "${_version} ${_name} failed (${_rc}): ${_out} ${_err}")
            set(_failed TRUE)
        endif()
    endforeach()
endforeach()

if(_wineserver)
    execute_process(COMMAND ${_wineserver} -k OUTPUT_QUIET ERROR_QUIET)
endif()
if(_failed)
    message(FATAL_ERROR "the Windows build gave wrong answers under wine")
endif()
