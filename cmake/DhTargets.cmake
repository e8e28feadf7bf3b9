# Warnings and sanitizers shared by every target of the project.
add_library(dh_warnings INTERFACE)
target_compile_options(dh_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                       -Wno-sign-conversion -Wnon-virtual-dtor -Woverloaded-virtual)
# GCC 12 reports false -Wrestrict overlaps inside std::string at -O3 (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(dh_warnings INTERFACE -Wno-restrict)
endif()
if(DH_WERROR)
  target_compile_options(dh_warnings INTERFACE -Werror)
endif()

if(DH_SANITIZE AND DH_TSAN)
  message(FATAL_ERROR "DH_SANITIZE and DH_TSAN exclude each other: configure two build trees")
endif()
if(DH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(DH_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# The fuzz build: every library instrumented for libFuzzer's coverage, under AddressSanitizer and
# UndefinedBehaviorSanitizer; the fuzz targets themselves link libFuzzer (fuzz/CMakeLists.txt).
if(DH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DH_FUZZ needs clang (CXX=clang++); scripts/fuzz configures it")
  endif()
  if(DH_SANITIZE OR DH_TSAN)
    message(FATAL_ERROR "DH_FUZZ brings its own sanitizers: configure it without DH_SANITIZE/DH_TSAN")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# dh_engine_layer(NAME DIR DEPS): one engine layer as a static library of the .cpp files in DIR.
# A layer with no sources yet is an interface library, so the tree builds while it grows.
# DEPS names every layer whose headers the layer's files include, directly: the layer_includes
# test holds the sources to that. A layer names only layers declared before it, so the layers
# stand in one order and every include points down.
function(dh_engine_layer name dir deps)
  get_property(layers GLOBAL PROPERTY DH_ENGINE_LAYERS)
  foreach(dep ${deps})
    if(dep MATCHES "^dh_" AND NOT dep IN_LIST layers)
      message(FATAL_ERROR "Engine layer ${name} names ${dep}, which is not an engine layer "
                          "declared before it: a layer depends only on the layers below it")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY DH_ENGINE_LAYERS ${name})
  # One line of the table the layer_includes test reads: NAME|DIR|DEP,DEP...
  string(REPLACE ";" "," dep_row "${deps}")
  set_property(GLOBAL APPEND_STRING PROPERTY DH_ENGINE_LAYER_TABLE "${name}|${dir}|${dep_row}\n")
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${deps} PRIVATE dh_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${deps})
  endif()
endfunction()

# dh_add_test_dir(DIR LIBS LABEL ENV): one GoogleTest executable per DIR/**/*_test.cpp, linked with
# LIBS; every test it holds gets the label LABEL, the environment ENV (a list of NAME=VALUE) and a
# time limit. The properties are set by a file that ctest reads after the discovered tests, not
# through gtest_discover_tests(PROPERTIES): that passes its properties on a command line, where a
# list such as ENV falls apart into separate words and takes the properties after it along.
function(dh_add_test_dir dir libs label env)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    add_executable(${n} ${t})
    target_link_libraries(${n} PRIVATE ${libs} dh_test_support GTest::gtest GTest::gmock
                          GTest::gtest_main dh_warnings)
    gtest_discover_tests(${n} DISCOVERY_TIMEOUT 60 TEST_LIST ${n}_TESTS
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set(properties "LABELS ${label} TIMEOUT ${DH_TEST_TIMEOUT}")
    if(env)
      string(APPEND properties " ENVIRONMENT [==[${env}]==]")
    endif()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${n}_properties.cmake)
    file(GENERATE OUTPUT ${file} CONTENT
         "if(${n}_TESTS)\n  set_tests_properties(\${${n}_TESTS} PROPERTIES ${properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endforeach()
endfunction()
