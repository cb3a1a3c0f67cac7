/* digitsum-path: adds a folder to the Path of the user's or the machine's
 * environment, or removes it again; the installer and uninstaller run it.
 * The installer's own strings are limited to 1024 characters, and a Path is
 * often longer, so the editing happens here, on a value of any length.
 *
 *   digitsum-path add|remove user|machine FOLDER
 *
 * Path is a list of folders separated by ';'. A folder counts as FOLDER
 * when it is equal to it ignoring case and trailing backslashes. "add"
 * appends FOLDER unless the list has it; "remove" drops every element that
 * is FOLDER and keeps the others as they are, deleting the value if none
 * is left. The value keeps its type (REG_EXPAND_SZ for a new one). Prints
 * what it did; exits 0 when the Path holds FOLDER (or, for "remove", does
 * not), 1 on a failure, 2 on a wrong command line. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static const wchar_t kUserKey[] = L"Environment";
static const wchar_t kMachineKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

static void fail_with(const char* what, LONG code) {
  wchar_t* text = NULL;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      NULL, (DWORD)code, 0, (wchar_t*)&text, 0, NULL);
  (void)fprintf(stderr, "digitsum-path: %s: %ls", what, text != NULL ? text : L"unknown error\n");
  LocalFree(text);
}

/* The length of an element without its trailing backslashes. */
static size_t trimmed_length(const wchar_t* element, size_t length) {
  while (length > 0 && element[length - 1] == L'\\') {
    --length;
  }
  return length;
}

static int same_folder(const wchar_t* element, size_t length, const wchar_t* folder,
                       size_t folder_length) {
  length = trimmed_length(element, length);
  return length == folder_length && length > 0 &&
         CompareStringOrdinal(element, (int)length, folder, (int)folder_length, TRUE) == CSTR_EQUAL;
}

/* Whether PATH (LENGTH characters) has an element that is FOLDER. */
static int has_folder(const wchar_t* path, size_t length, const wchar_t* folder,
                      size_t folder_length) {
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || path[i] == L';') {
      if (same_folder(path + start, i - start, folder, folder_length)) {
        return 1;
      }
      start = i + 1;
    }
  }
  return 0;
}

/* PATH without the elements that are FOLDER, into OUT (LENGTH + 1
 * characters); returns the new length. */
static size_t without_folder(const wchar_t* path, size_t length, const wchar_t* folder,
                             size_t folder_length, wchar_t* out) {
  size_t out_length = 0;
  size_t start = 0;
  int first = 1;
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || path[i] == L';') {
      if (!same_folder(path + start, i - start, folder, folder_length)) {
        if (!first) {
          out[out_length++] = L';';
        }
        memcpy(out + out_length, path + start, (i - start) * sizeof *out);
        out_length += i - start;
        first = 0;
      }
      start = i + 1;
    }
  }
  out[out_length] = L'\0';
  return out_length;
}

/* Reads the Path value of KEY into a new buffer: *PATH (NUL-terminated,
 * NULL when there is no value), *LENGTH and *TYPE. */
static LONG read_path(HKEY key, wchar_t** path, size_t* length, DWORD* type) {
  *path = NULL;
  *length = 0;
  *type = REG_EXPAND_SZ;
  DWORD size = 0;
  LONG status = RegQueryValueExW(key, L"Path", NULL, type, NULL, &size);
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    /* Room for a terminating NUL the stored value may lack. */
    wchar_t* buffer = malloc(size + 2 * sizeof(wchar_t));
    if (buffer == NULL) {
      return ERROR_NOT_ENOUGH_MEMORY;
    }
    DWORD got = size;
    status = RegQueryValueExW(key, L"Path", NULL, type, (BYTE*)buffer, &got);
    if (status == ERROR_SUCCESS) {
      if (*type != REG_SZ && *type != REG_EXPAND_SZ) {
        free(buffer);
        return ERROR_INVALID_DATA;
      }
      buffer[got / sizeof(wchar_t)] = L'\0';
      *path = buffer;
      *length = wcslen(buffer);
      return ERROR_SUCCESS;
    }
    free(buffer);
    size = got;
  }
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

static LONG write_path(HKEY key, const wchar_t* path, size_t length, DWORD type) {
  /* In bytes, with the terminating NUL. */
  const size_t size = (length + 1) * sizeof *path;
  return RegSetValueExW(key, L"Path", 0, type, (const BYTE*)path, (DWORD)size);
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 || (wcscmp(argv[1], L"add") != 0 && wcscmp(argv[1], L"remove") != 0) ||
      (wcscmp(argv[2], L"user") != 0 && wcscmp(argv[2], L"machine") != 0)) {
    (void)fprintf(stderr, "usage: digitsum-path add|remove user|machine FOLDER\n");
    return 2;
  }
  const int adding = wcscmp(argv[1], L"add") == 0;
  const int machine = wcscmp(argv[2], L"machine") == 0;
  const wchar_t* folder = argv[3];
  const size_t folder_length = trimmed_length(folder, wcslen(folder));
  if (folder_length == 0 || wcschr(folder, L';') != NULL) {
    (void)fprintf(stderr, "digitsum-path: '%ls' cannot be an element of Path\n", folder);
    return 2;
  }

  HKEY key;
  LONG status =
      RegOpenKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                    machine ? kMachineKey : kUserKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
  if (status != ERROR_SUCCESS) {
    fail_with("cannot open the environment", status);
    return 1;
  }
  wchar_t* path;
  size_t length;
  DWORD type;
  status = read_path(key, &path, &length, &type);
  if (status != ERROR_SUCCESS) {
    RegCloseKey(key);
    fail_with("cannot read Path", status);
    return 1;
  }

  const int present = path != NULL && has_folder(path, length, folder, folder_length);
  const char* done;
  if (adding && present) {
    done = "already in";
  } else if (!adding && !present) {
    done = "not in";
  } else if (adding) {
    const int separate = length > 0 && path[length - 1] != L';';
    const size_t new_length = length + (size_t)separate + folder_length;
    wchar_t* new_path = malloc((new_length + 1) * sizeof *new_path);
    if (new_path == NULL) {
      status = ERROR_NOT_ENOUGH_MEMORY;
    } else {
      if (length > 0) {
        memcpy(new_path, path, length * sizeof *path);
      }
      if (separate) {
        new_path[length] = L';';
      }
      memcpy(new_path + length + separate, folder, folder_length * sizeof *folder);
      new_path[new_length] = L'\0';
      status = write_path(key, new_path, new_length, type);
      free(new_path);
    }
    done = "added to";
  } else {
    wchar_t* new_path = malloc((length + 1) * sizeof *new_path);
    if (new_path == NULL) {
      status = ERROR_NOT_ENOUGH_MEMORY;
    } else {
      const size_t new_length = without_folder(path, length, folder, folder_length, new_path);
      status = new_length == 0 ? RegDeleteValueW(key, L"Path")
                               : write_path(key, new_path, new_length, type);
      free(new_path);
    }
    done = "removed from";
  }
  free(path);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    fail_with("cannot write Path", status);
    return 1;
  }
  printf("%ls: %s the %s Path\n", folder, done, machine ? "machine's" : "user's");
  return 0;
}
