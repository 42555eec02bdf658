// Resource identifiers of Quillet.exe, shared by the resource script and the
// code that loads the resources.
#ifndef QUILLET_HOST_RESOURCES_RESOURCE_H_
#define QUILLET_HOST_RESOURCES_RESOURCE_H_

// The application icon: the window class's icon and the file's icon.
#define IDI_APP_ICON 101

#endif  // QUILLET_HOST_RESOURCES_RESOURCE_H_
