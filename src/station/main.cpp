// The station program.
int main() { return 0; }
