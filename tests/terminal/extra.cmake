# The probe program the terminal tests drive in a pseudo-terminal. Named .cc
# so the test glob does not take it into test_terminal.
add_executable(termprobe ${CMAKE_CURRENT_SOURCE_DIR}/terminal/termprobe_main.cc)
target_link_libraries(termprobe PRIVATE cv3_platform)
set_target_properties(termprobe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(test_terminal termprobe)
target_compile_definitions(test_terminal PRIVATE CV3_TERMPROBE="$<TARGET_FILE:termprobe>")

# The suite's own programs, driven as a user would in a terminal.
add_dependencies(test_terminal ${CV3_PROGRAMS})
# The release build beside this one (make test builds it first), whose
# programs are checked as a distribution ships them.
set(CV3_RELEASE_DIR "" CACHE PATH "A release build folder whose programs the tests check")
if(CV3_RELEASE_DIR)
  target_compile_definitions(test_terminal PRIVATE CV3_RELEASE_DIR="${CV3_RELEASE_DIR}")
endif()

# A job-control shell of the smallest kind, for the tests of Ctrl-Z and fg.
add_executable(jobshell ${CMAKE_CURRENT_SOURCE_DIR}/terminal/jobshell_main.cc)
set_target_properties(jobshell PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(test_terminal jobshell)
target_compile_definitions(test_terminal PRIVATE CV3_JOBSHELL="$<TARGET_FILE:jobshell>")

# A loop of quick runs that reports what each left unread on its terminal,
# for the test in a real kitty.
add_executable(exitloop ${CMAKE_CURRENT_SOURCE_DIR}/terminal/exitloop_main.cc)
set_target_properties(exitloop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(test_terminal exitloop)
target_compile_definitions(test_terminal PRIVATE CV3_EXITLOOP="$<TARGET_FILE:exitloop>")
