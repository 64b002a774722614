// sin_widgets — never run: the build links it with every object of the
// platform library and without Qt Widgets, so a platform file that reaches a
// widget (a message box, a dialog, a window) fails the build here.
int main() { return 0; }
