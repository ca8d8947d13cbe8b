# The demo's own tools, also used by the window tests that run in the demo's set-up
# (tests/app/demo_session.sh): the tool that connects the demo's stores to the register
# stand-in before the workstation starts, and the private CUPS server with the demo's label
# printer, whose jobs it keeps as PDF files.
add_executable(register_connection ${CMAKE_CURRENT_LIST_DIR}/register_connection.cpp)
target_link_libraries(register_connection PRIVATE brovik_store)

if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()
find_package(Cups REQUIRED)
add_executable(private_printer ${CMAKE_CURRENT_LIST_DIR}/private_printer.cpp
               ${CMAKE_CURRENT_LIST_DIR}/../support/private_cups.cpp)
target_include_directories(private_printer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(private_printer PRIVATE brovik_platform GTest::gtest Cups::Cups)
