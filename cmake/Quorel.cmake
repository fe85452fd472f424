# House build rules: one static library per folder, its tests in tests/ beside it.

set(CMAKE_AUTOMOC ON)
set(QUOREL_ROOT ${CMAKE_SOURCE_DIR})

add_library(quorel_options INTERFACE)
target_include_directories(quorel_options INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_compile_options(quorel_options INTERFACE -Wall -Wextra -Wshadow -Wno-missing-field-initializers)
# A warning stops the build: left alone, they pile up unread. QUOREL_WERROR=OFF for a compiler
# newer than the one the project is built with, until its new warnings are answered.
option(QUOREL_WERROR "Treat compiler warnings as errors" ON)
if(QUOREL_WERROR)
  target_compile_options(quorel_options INTERFACE -Werror)
endif()
target_compile_definitions(quorel_options INTERFACE
  QT_USE_QSTRINGBUILDER QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING)
# The checkout's path reaches the tests and benchmarks through one small object
# (testsupport/fontes.h), never as a definition on every compile: that made every object differ
# between two checkouts of the same code, and the compiler cache shared nothing between them.
add_library(quorel_fontes STATIC ${CMAKE_SOURCE_DIR}/testsupport/fontes.cpp)
target_link_libraries(quorel_fontes PUBLIC quorel_options Qt6::Core)
set_source_files_properties(${CMAKE_SOURCE_DIR}/testsupport/fontes.cpp PROPERTIES
  COMPILE_DEFINITIONS QUOREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
if(QUOREL_SANITIZE)
  target_compile_options(quorel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(quorel_options INTERFACE -fsanitize=address,undefined)
endif()
if(QUOREL_FUZZ)
  # Every library instrumented for coverage and checked by the sanitizers; the fuzz targets
  # add libFuzzer's own main when they link.
  target_compile_options(quorel_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(quorel_options INTERFACE -fsanitize=address,undefined)
endif()
# The Firebird client library keeps some allocations for the life of the process: the leak
# checker is told to ignore those (and only those) when the sanitizers are on.
set(QUOREL_LSAN_OPTIONS "suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan-fbclient.supp:print_suppressions=0")

# Precompiled headers are built once and shared: each is some 150 MB, and one per target made
# most of a build tree's size and a good part of a clean build's time on two cores. A library
# with a header set of its own (PCH) still gets its own.
add_library(quorel_pch_base STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_base.cpp)
target_link_libraries(quorel_pch_base PUBLIC quorel_options Qt6::Core)
target_precompile_headers(quorel_pch_base PRIVATE <QString> <QByteArray> <QList> <QStringList> <QVariant> <QDateTime>)

# quorel_library(<target> [DEPS libs...] [PCH headers...] [SUBDIRS folders...] [SOLO files...])
# Builds every *.cpp of the current folder and of the SUBDIRS named (not tests/) into a static
# library. SOLO files are named by their path from the current folder ("sale/itens.cpp").
function(quorel_library target)
  cmake_parse_arguments(Q "" "" "DEPS;PCH;SOLO;SUBDIRS" ${ARGN})
  set(padroes ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub ${Q_SUBDIRS})
    list(APPEND padroes ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${padroes})
  add_library(${target} STATIC ${srcs})
  set_property(GLOBAL APPEND PROPERTY QUOREL_LIBRARIES ${target})
  target_link_libraries(${target} PUBLIC quorel_options ${Q_DEPS})
  if(Q_PCH)
    target_precompile_headers(${target} PRIVATE ${Q_PCH})
  else()
    target_precompile_headers(${target} REUSE_FROM quorel_pch_base)
  endif()
  # Unity batches of up to eight sources, as for the tests (see quorel_tests). A source whose
  # file-local names clash with a neighbour's is listed as SOLO and compiled on its own
  # (scripts/verificar_unity.py checks). A file-scope using-directive reaches every later file of
  # its batch, so only files with the same file-scope using lines share one.
  if(QUOREL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set(chaves)
    foreach(src ${srcs})
      file(RELATIVE_PATH nome ${CMAKE_CURRENT_SOURCE_DIR} ${src})
      if(NOT nome MATCHES "\\.cpp$" OR nome IN_LIST Q_SOLO)
        continue()
      endif()
      file(STRINGS ${src} usos REGEX "^using [^=]*;")
      string(MD5 chave "${usos}")
      list(APPEND chaves ${chave})
      set(iguais ${chaves})
      list(FILTER iguais INCLUDE REGEX "^${chave}$")
      list(LENGTH iguais n)
      math(EXPR lote "(${n} - 1) / 8")
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${chave}_${lote})
    endforeach()
  endif()
endfunction()

# Test programs' own code (fixtures, GoogleTest's expanded macros) compiles at -O1: the optimiser
# is most of a test file's compile time, -O1 takes about two fifths off it, and the code under
# test keeps the libraries' -O2. (-O0 would save more but cannot reuse the optimised PCH.)
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
  set(QUOREL_OTIMIZACAO_TESTES -O1)
endif()

# quorel_tests(<library> [DEPS libs...])
# Every tests/*.cpp of the folder becomes one test program; each GoogleTest case is a CTest test.
function(quorel_tests lib)
  if(NOT QUOREL_TESTS)
    return()
  endif()
  cmake_parse_arguments(Q "GUI" "" "DEPS;LABELS;SOLO" ${ARGN})
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT tsrcs)
    return()
  endif()
  set(t ${lib}_tests)
  if(Q_GUI)
    set(testmain quorel_testmain_gui)
  else()
    set(testmain quorel_testmain)
  endif()
  if(NOT TARGET quorel_pch_testes)
    # The precompiled headers every test program shares (see quorel_pch_base).
    add_library(quorel_pch_testes STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_base.cpp)
    target_link_libraries(quorel_pch_testes PUBLIC quorel_options Qt6::Core GTest::gmock GTest::gtest)
    target_precompile_headers(quorel_pch_testes PRIVATE <gtest/gtest.h> <QString> <QByteArray>)
    target_compile_options(quorel_pch_testes PRIVATE ${QUOREL_OTIMIZACAO_TESTES})
  endif()
  add_executable(${t} ${tsrcs})
  target_compile_options(${t} PRIVATE ${QUOREL_OTIMIZACAO_TESTES})
  # A test file keeps its fixtures in an anonymous namespace, and each TEST_F class (declared by
  # the macro outside it) derives from one. GCC warns about that whenever the code comes from an
  # included file, as it warns for a header: a header seen by two translation units would give
  # each a different base under one class name. The unity batches (below) include each test file,
  # but include it exactly once, into one translation unit of one program, and nothing else ever
  # names its test classes: the case the warning guards against cannot arise, so it is turned off
  # for test programs only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${t} PRIVATE ${lib} ${Q_DEPS} ${testmain} GTest::gmock GTest::gtest)
  # A test process attaching the embedded engine pays the same search for the Unicode library as
  # the program (base/icu/carga_icu.h).
  target_link_libraries(${t} PRIVATE quorel_carga_icu)
  # A test program with windows starts with the program's short symbol search too (every test is
  # a process of its own): -6 M instructions a test. Without Qt's windowing libraries it gains
  # nothing (their look-ups are the ones it shortens), and stays in the linker's order.
  if(Q_GUI)
    quorel_ordem_de_busca_curta(${t})
  endif()
  target_precompile_headers(${t} REUSE_FROM quorel_pch_testes)
  # Test programs compile in unity batches: most of a test file's cost is the Qt, GoogleTest
  # and project headers it shares with its neighbours (their parsing and the code of their inline
  # functions), paid once per batch instead of once per file. A file whose file-local helpers
  # clash with a neighbour's is listed as SOLO and compiled on its own.
  set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  foreach(s ${Q_SOLO})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tests/${s} TARGET_DIRECTORY ${t}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  set(labels ${Q_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  # The test environment travels as a launcher: gtest_discover_tests writes a list-valued
  # ENVIRONMENT property as separate words, so only its first variable would reach the tests.
  set_property(TARGET ${t} PROPERTY CROSSCOMPILING_EMULATOR
    /usr/bin/env TZ=America/Sao_Paulo QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
    LSAN_OPTIONS=${QUOREL_LSAN_OPTIONS})
  gtest_discover_tests(${t}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}"
               TIMEOUT 300)
endfunction()

configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in ${CMAKE_BINARY_DIR}/generated/quorel_version.h @ONLY)

# quorel_ordem_de_busca_curta(<executable> [Qt modules...])
# The libraries a program names come first in the order the dynamic linker searches, for every
# symbol every loaded library needs at start: the C and C++ runtimes and Qt's own named first
# make most of those look-ups short (the program's whole start, -8 M instructions). The Qt
# modules named (Core Gui Widgets when none) must be ones the program loads anyway. The
# sanitizers' runtime must stay the first library: their builds keep the linker's order.
function(quorel_ordem_de_busca_curta target)
  set(modulos ${ARGN})
  if(NOT modulos)
    set(modulos Core Gui Widgets)
  endif()
  set(arquivos)
  foreach(m ${modulos})
    list(APPEND arquivos "$<TARGET_FILE:Qt6::${m}>")
  endforeach()
  if(NOT QUOREL_SANITIZE AND NOT QUOREL_FUZZ)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed"
                        "LINKER:-l:libstdc++.so.6,-l:libm.so.6,-l:libgcc_s.so.1,-l:libc.so.6"
                        ${arquivos} "LINKER:--pop-state")
  endif()
endfunction()
