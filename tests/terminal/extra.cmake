# The probe program the terminal tests drive in a pseudo-terminal. Named .cc
# so the test glob does not take it into test_terminal.
add_executable(termprobe ${CMAKE_CURRENT_SOURCE_DIR}/terminal/termprobe_main.cc)
target_link_libraries(termprobe PRIVATE cv3_platform)
set_target_properties(termprobe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(test_terminal termprobe)
target_compile_definitions(test_terminal PRIVATE CV3_TERMPROBE="$<TARGET_FILE:termprobe>")

# The suite's own programs, driven as a user would in a terminal.
foreach(p cv310 cv3rc cv3wc cv3si cv3rv cv3cl)
  if(TARGET ${p})
    add_dependencies(test_terminal ${p})
  endif()
endforeach()

# A job-control shell of the smallest kind, for the tests of Ctrl-Z and fg.
add_executable(jobshell ${CMAKE_CURRENT_SOURCE_DIR}/terminal/jobshell_main.cc)
set_target_properties(jobshell PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(test_terminal jobshell)
target_compile_definitions(test_terminal PRIVATE CV3_JOBSHELL="$<TARGET_FILE:jobshell>")
