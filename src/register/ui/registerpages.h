#pragma once

#include <memory>

class AppContext;
class RegisterPage;
class RegisterHost;

// The page of the register window with the given number (1 to 23), or null while the register
// has no content for it (its button then stays disabled).
std::unique_ptr<RegisterPage> CreateRegisterPage(int number, RegisterHost &window, AppContext &ctx);
