// Dialogs from templates, their controls, and message boxes.
