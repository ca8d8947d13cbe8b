# Connects a store of the demo account to the register stand-in before the workstation starts
# (tests/app/demo_session.sh): for `scripts/run.sh --demo` and the window's end-to-end test.
add_executable(register_connection ${CMAKE_CURRENT_LIST_DIR}/register_connection.cpp)
target_link_libraries(register_connection PRIVATE brovik_store)
