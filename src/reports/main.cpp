// The customer report program.
int main() { return 0; }
