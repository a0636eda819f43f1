# Checks the cipher settings before anything is built from them: AES-128 needs a 16-byte key and
# IV, and the signature salt is hexadecimal text. The values are written into a C string literal,
# so quotation marks and backslashes cannot stand in them either.
function(vexa_check_cipher_settings)
    foreach(name VEXA_KEY VEXA_IV VEXA_MEDIA_KEY VEXA_MEDIA_IV)
        string(LENGTH "${${name}}" length)
        if(NOT length EQUAL 16)
            message(FATAL_ERROR
                "${name} must be exactly 16 bytes (AES-128), but \"${${name}}\" is ${length} bytes")
        endif()
        if("${${name}}" MATCHES "[\"\\\\]")
            message(FATAL_ERROR "${name} must not contain quotation marks or backslashes")
        endif()
    endforeach()
    if(NOT "${VEXA_SIGN_SALT}" MATCHES "^[0-9A-Fa-f]+$")
        message(FATAL_ERROR
            "VEXA_SIGN_SALT must be non-empty hexadecimal text, but is \"${VEXA_SIGN_SALT}\"")
    endif()
endfunction()

# Run as a script (cmake -DVEXA_KEY=... -P VexaCipherSettings.cmake) it checks the values given.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    vexa_check_cipher_settings()
endif()
