# The sandbox check chain as CI runs it: a fixture step writes the media and a fresh private
# home, then three launches of the application (import, import-more, reopen) share that home
# inside the simulated sandbox, each judged by scripts/run-sandbox-check. The reopen launch runs
# under strace when it is installed, and its log is checked for unpaired opens of loose photos.
set(sandbox_state ${CMAKE_BINARY_DIR}/sandbox-check)
set(sandbox_home ${sandbox_state}/home)
set(sandbox_environment
  "APP_SANDBOX_CONTAINER_ID=com.dervanth.quorvale"
  "HOME=${sandbox_home}"
  "XDG_DATA_HOME=${sandbox_home}/.local/share"
  "XDG_CONFIG_HOME=${sandbox_home}/.config"
  "XDG_CACHE_HOME=${sandbox_home}/.cache"
  "XDG_RUNTIME_DIR=${sandbox_state}/runtime"
  "QT_QPA_PLATFORM=offscreen"
  "LC_ALL=C.UTF-8")
set(sandbox_runner ${PROJECT_SOURCE_DIR}/scripts/run-sandbox-check)

add_test(NAME sandbox-fixture
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/sandbox-check-fixture ${sandbox_state})
set_tests_properties(sandbox-fixture PROPERTIES FIXTURES_SETUP sandbox_media TIMEOUT 60)

add_test(NAME sandbox-import
  COMMAND ${sandbox_runner} $<TARGET_FILE:quorvale> ${sandbox_state} import 10)
set_tests_properties(sandbox-import PROPERTIES
  FIXTURES_REQUIRED sandbox_media FIXTURES_SETUP sandbox_imported
  ENVIRONMENT "${sandbox_environment}" TIMEOUT 120)

add_test(NAME sandbox-import-more
  COMMAND ${sandbox_runner} $<TARGET_FILE:quorvale> ${sandbox_state} import-more 5)
set_tests_properties(sandbox-import-more PROPERTIES
  FIXTURES_REQUIRED "sandbox_media;sandbox_imported" FIXTURES_SETUP sandbox_imported_more
  ENVIRONMENT "${sandbox_environment}" TIMEOUT 120)

add_test(NAME sandbox-reopen
  COMMAND ${sandbox_runner} $<TARGET_FILE:quorvale> ${sandbox_state} reopen 22 --strace)
set_tests_properties(sandbox-reopen PROPERTIES
  FIXTURES_REQUIRED "sandbox_media;sandbox_imported;sandbox_imported_more"
  FIXTURES_SETUP sandbox_reopened
  ENVIRONMENT "${sandbox_environment}" TIMEOUT 180)

add_test(NAME sandbox-strace-pairs
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-sandbox-strace ${sandbox_state}/reopen.strace
          ${sandbox_state}/media)
set_tests_properties(sandbox-strace-pairs PROPERTIES
  FIXTURES_REQUIRED "sandbox_media;sandbox_reopened" SKIP_RETURN_CODE 77 TIMEOUT 60)

# Launches that must fail, each in a state of its own: too few photos handed over, a bookmark
# edited by hand, a launch outside the sandbox, and a phase that isn't one.
function(sandbox_state_environment out state)
  set(${out}
    "HOME=${state}/home"
    "XDG_DATA_HOME=${state}/home/.local/share"
    "XDG_CONFIG_HOME=${state}/home/.config"
    "XDG_CACHE_HOME=${state}/home/.cache"
    "XDG_RUNTIME_DIR=${state}/runtime"
    "QT_QPA_PLATFORM=offscreen"
    "LC_ALL=C.UTF-8" PARENT_SCOPE)
endfunction()

set(faults_state ${CMAKE_BINARY_DIR}/sandbox-faults)
sandbox_state_environment(faults_environment ${faults_state})
list(APPEND faults_environment "APP_SANDBOX_CONTAINER_ID=com.dervanth.quorvale")
add_test(NAME sandbox-faults-fixture
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/sandbox-check-fixture ${faults_state} 100)
set_tests_properties(sandbox-faults-fixture PROPERTIES FIXTURES_SETUP sandbox_faults_media
  TIMEOUT 60)
add_test(NAME sandbox-faults-import
  COMMAND ${sandbox_runner} $<TARGET_FILE:quorvale> ${faults_state} import 10)
set_tests_properties(sandbox-faults-import PROPERTIES
  FIXTURES_REQUIRED sandbox_faults_media FIXTURES_SETUP sandbox_faults_imported
  ENVIRONMENT "${faults_environment}" TIMEOUT 120)
add_test(NAME sandbox-faults-import-more-too-few
  COMMAND ${sandbox_runner} $<TARGET_FILE:quorvale> ${faults_state} import-more 4
          --fails "the system handed over more loose images")
set_tests_properties(sandbox-faults-import-more-too-few PROPERTIES
  FIXTURES_REQUIRED "sandbox_faults_media;sandbox_faults_imported"
  FIXTURES_SETUP sandbox_faults_imported_more
  ENVIRONMENT "${faults_environment}" TIMEOUT 120)
add_test(NAME sandbox-faults-reopen-edited-bookmark
  COMMAND ${sandbox_runner} $<TARGET_FILE:quorvale> ${faults_state} reopen 0 --flip-bookmark
          --fails "with grants, every image is online" --other-failures)
set_tests_properties(sandbox-faults-reopen-edited-bookmark PROPERTIES
  FIXTURES_REQUIRED "sandbox_faults_media;sandbox_faults_imported;sandbox_faults_imported_more"
  ENVIRONMENT "${faults_environment}" TIMEOUT 180)

set(outside_state ${CMAKE_BINARY_DIR}/sandbox-outside)
sandbox_state_environment(outside_environment ${outside_state})
add_test(NAME sandbox-outside-fixture
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/sandbox-check-fixture ${outside_state} 0)
set_tests_properties(sandbox-outside-fixture PROPERTIES FIXTURES_SETUP sandbox_outside_media
  TIMEOUT 60)
add_test(NAME sandbox-outside-unknown-phase
  COMMAND ${sandbox_runner} $<TARGET_FILE:quorvale> ${outside_state} Import 0
          --fails "phase is import, import-more or reopen" --nothing-left)
set_tests_properties(sandbox-outside-unknown-phase PROPERTIES
  FIXTURES_REQUIRED sandbox_outside_media FIXTURES_SETUP sandbox_outside_untouched
  ENVIRONMENT "${outside_environment}"
  ENVIRONMENT_MODIFICATION "APP_SANDBOX_CONTAINER_ID=unset:" TIMEOUT 60)
add_test(NAME sandbox-outside-import
  COMMAND ${sandbox_runner} $<TARGET_FILE:quorvale> ${outside_state} import 9
          --fails "the build runs in the simulated sandbox")
set_tests_properties(sandbox-outside-import PROPERTIES
  FIXTURES_REQUIRED "sandbox_outside_media;sandbox_outside_untouched"
  ENVIRONMENT "${outside_environment}"
  ENVIRONMENT_MODIFICATION "APP_SANDBOX_CONTAINER_ID=unset:" TIMEOUT 120)
