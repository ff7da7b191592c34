#pragma once
// The navigation tree panel with its CTAP picker, under the host's toolbar. The tree and the picker are not in
// this build: the panel's windows are never shown, and no page can be opened from a tree.

#include "windows/windows.h"

// Creates / destroys the panel's windows (nothing is shown in this build).
void CreateNavigationPanelWindows();
void DestroyNavigationPanelWindows();
// Destroys the panel at shutdown.
void DestroyNavigationPanel();
// Refreshes the CTAP picker and the tree for the loaded client.
void RefreshNavigationPanel();
// Fits the tree to the panel after the frame window changed size.
void ResizeNavigationTree();
// The panel's caption window and tree window (null: not shown).
HWND GetNavigationCaptionWindow();
HWND GetNavigationTreeWindow();
// Opens the page of the selected tree item; false when none could be opened.
bool OpenSelectedNavigationPage();
