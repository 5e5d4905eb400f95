// tessaly-standin-admin: sets up a stand-in data folder.
//   create-db DIR NAME FILE.sql   build database NAME from SQL text ("GO" separates batches)
//   add-user DIR NAME             add a SQL login; the password is read from standard input

#include "Admin.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: tessaly-standin-admin create-db DIR NAME FILE.sql\n"
                 "       tessaly-standin-admin add-user DIR NAME   (password on standard input)\n";
    return 2;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main(int argc, char** argv) {
    try {
        std::string command = argc > 1 ? argv[1] : "";
        if (command == "create-db" && argc == 5) {
            standin::createDatabase(argv[2], argv[3], readFile(argv[4]));
            return 0;
        }
        if (command == "add-user" && argc == 4) {
            std::string password;
            std::getline(std::cin, password);
            if (!password.empty() && password.back() == '\r')
                password.pop_back();
            standin::addUser(argv[2], argv[3], password);
            return 0;
        }
        return usage();
    } catch (const std::exception& e) {
        std::cerr << "tessaly-standin-admin: " << e.what() << '\n';
        return 1;
    }
}
