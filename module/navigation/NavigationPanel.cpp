#include "navigation/NavigationPanel.h"

void CreateNavigationPanelWindows() {}
void DestroyNavigationPanelWindows() {}
void DestroyNavigationPanel() {}
void RefreshNavigationPanel() {}
void ResizeNavigationTree() {}
HWND GetNavigationCaptionWindow() { return nullptr; }
HWND GetNavigationTreeWindow() { return nullptr; }
bool OpenSelectedNavigationPage() { return false; }
