# The collector's systemd service and timer (never enabled by the package: the administrator
# chooses) and the settings they read. Both places are fixed by systemd and Debian, whatever the
# program's prefix.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/rodozez-collect.service
              ${CMAKE_CURRENT_LIST_DIR}/rodozez-collect.timer
        DESTINATION lib/systemd/system)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/rodozez.default DESTINATION /etc/default RENAME rodozez)
