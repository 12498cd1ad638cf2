# History ring, GPS receiver pass-through and boot loader of the stand-in unit.
set(T3SIM_COMPONENT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/HistoryRing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GpsPassThrough.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BootLoader.cpp
)
