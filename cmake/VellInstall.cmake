# install(): every program built from src/ into PREFIX/bin, the built-in
# resources and the generated content into PREFIX/share/vell/ (where an
# installed vell looks for them, beside ../share/vell from its bin folder),
# and a desktop launcher.
include(GNUInstallDirs)

function(vell_install_rules)
  vell_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    if(type STREQUAL "EXECUTABLE" AND dir MATCHES "^${PROJECT_SOURCE_DIR}/src/")
      install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vell/resources)
  install(DIRECTORY ${VELL_GENERATED_RESOURCES}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vell/generated-resources)
  # The launcher names the program, found on PATH, so the prefix given to
  # "cmake --install --prefix" needs no rewriting of it.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/vell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  file(GLOB icons ${PROJECT_SOURCE_DIR}/resources/Icons/vell.png)
  if(icons)
    install(FILES ${icons} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
  endif()
endfunction()
