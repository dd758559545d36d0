// The data-set tool.
int main() { return 0; }
