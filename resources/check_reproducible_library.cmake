# Builds the sample library archive twice, in two separate runs of the content builder,
# and fails when the two archives differ in any byte: the embedded content must not
# depend on where or when it was built.
#   cmake -DBUILDER=<content builder> -DTILES=<tile photo folder> -DWORK=<folder> -P this
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(run 1 2)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${BUILDER} library ${TILES} ${WORK}/library${run}.zip
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the sample library failed (run ${run}, exit ${rc})")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/library1.zip ${WORK}/library2.zip
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "two builds of the sample library differ: ${WORK}/library1.zip ${WORK}/library2.zip")
endif()
file(REMOVE_RECURSE ${WORK})
