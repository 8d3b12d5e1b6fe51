// MorvinUpdate: the update tool. Its window comes with the application shell.
int main() { return 0; }
