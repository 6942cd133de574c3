# The system's folders from the bottom up, one layer a line: a folder may
# include its own layer and the layers below it, and a library links only
# libraries of those layers. The build (cmake/SorvanLibrary.cmake) and the
# include check (tests/layers/include_check.py) both read this list.
set(SORVAN_LAYERS
  "machine base"
  "platform"
  "hanzi"
  "ui"
  "engine"
  "progress"
  "users"
  "lessons"
  "typing_test"
  "shell"
  "report"
  "frontend"
)
