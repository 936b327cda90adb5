"""What the plug-in costs an installer: the time of one command, from loading to freeing, and its size."""

from harness.programs import Wine, built, windows_path, windows_program

SIZE_LIMIT = 1_210_000

plugin, empty = built("windows/Tamble2.dll"), built("windows/bin/empty_plugin.dll")
output = Wine().run(windows_program("command_timing"), windows_path(plugin), windows_path(empty)).stdout
ours, peer = map(int, output.split())
print(f"| Load, command and free | {ours} us | {peer} us (an empty DLL) | {ours / peer:.2f} |")
size = plugin.stat().st_size
print(f"| Size of Tamble2.dll | {size} bytes | {SIZE_LIMIT} bytes (limit) | {size / SIZE_LIMIT:.2f} |")
