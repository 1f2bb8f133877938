// Russian texts around CLI11: its labels, the help flag, and usage errors told by
// their kind (CLI11's own messages are English).
#include "cli/CliApp.h"

#include "cli/CliSupport.h"

namespace {

// Sets up the parser's Russian surface and turns the outcome of a parse into an exit status.
// MakeRussianApp must run before AddSubcommand, since a subcommand copies the parent's settings
// when it is created. The commands themselves run as callbacks inside the parse that RunApp
// starts, so their statuses come back to it as exceptions.
const char* const OptionGroup = "Параметры";

// The kind is found by dynamic_cast, as CLI11 raises a class of its own for each kind of error;
// kinds not tested here get the general text of the last line.
std::string UsageErrorText(const CLI::ParseError& e) {
  if (dynamic_cast<const CLI::RequiredError*>(&e)) return "не задан обязательный аргумент или подкоманда";
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) return "лишние аргументы";
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) return "неверное число значений у параметра";
  if (dynamic_cast<const CLI::ValidationError*>(&e) || dynamic_cast<const CLI::ConversionError*>(&e))
    return "недопустимое значение параметра";
  if (dynamic_cast<const CLI::ExcludesError*>(&e)) return "параметры нельзя задавать вместе";
  return "неверная командная строка";
}

}  // namespace

void MakeRussianApp(CLI::App& app) {
  app.option_defaults()->group(OptionGroup);
  app.set_help_flag("-h,--help", "Показать эту справку и выйти");
  app.get_formatter()->label("Usage", "Использование");
  app.get_formatter()->label("OPTIONS", "ПАРАМЕТРЫ");
  app.get_formatter()->label("SUBCOMMAND", "ПОДКОМАНДА");
  app.get_formatter()->label("SUBCOMMANDS", "ПОДКОМАНДЫ");
  app.get_formatter()->label("Positionals", "Аргументы");
  app.get_formatter()->label("REQUIRED", "(обязательно)");
  app.get_formatter()->label("TEXT", "ТЕКСТ");
  app.get_formatter()->column_width(34);
  app.require_subcommand(1);
  // An option a subcommand does not know is looked up in its parent, so --quiet may also stand
  // after the subcommand's name.
  app.fallthrough();
  AddQuietOption(app);
  app.footer("Подробнее: man dbf-derbalon-cli");
}

CLI::App* AddSubcommand(CLI::App& app, const std::string& name, const std::string& description) {
  CLI::App* command = app.add_subcommand(name, description);
  command->group("Подкоманды");
  command->fallthrough();
  return command;
}

// The option keeps a reference to table and writes to it during the parse, so the string must live
// until then.
void AddTableArgument(CLI::App& command, std::string& table) {
  command.add_option("TABLE", table, "Таблица: путь с .dbf или без")->required()->type_name("ТАБЛИЦА");
}

int RunApp(CLI::App& app, int argc, char** argv) {
  try {
    // Returns normally only when the command ended with status 0; RunCommand throws for other
    // statuses. The Success and RuntimeError handlers must stand before ParseError, their base
    // class, or help and command statuses would be reported as usage errors.
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::RuntimeError& e) {
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    PrintMessage(std::string("dbf-derbalon-cli: ") + UsageErrorText(e) + ". Справка: dbf-derbalon-cli --help");
    return ExitFailure;
  }
  return ExitDone;
}
