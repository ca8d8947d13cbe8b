# `cmake --graphviz=docs/layers.dot .` in a build folder draws the layers and what they link;
# the test, benchmark and fuzzing programs and the test equipment are left out.
set(GRAPHVIZ_GRAPH_NAME "brovik layers")
set(GRAPHVIZ_EXECUTABLES FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^GTest::" "^benchmark::" "Threads::Threads" "^compile_check_" "^atol_stand_in" "^brovik_test_support$" "^brovik_label_page$")
