// A program that does nothing: the fixture executables, with and without a version block.
int main() {
    return 0;
}
