// Headless front end; commands arrive with the file reader and writer.
int main() { return 1; }
