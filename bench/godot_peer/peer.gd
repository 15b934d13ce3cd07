# Level 14's physics counts (131 static boxes, 14 kinematic cars, 2 monster bodies, 2 trigger
# volumes, 18 rigid pieces), laid out as bench_physics' BM_PeerCounts lays them out, stepped at 60
# physics frames a second (--fixed-fps 60 runs the frames back to back). After 600 warm-up frames,
# 3000 frames with the physics server stepping and 3000 with it switched off, the same script
# moving the same nodes: the difference per frame is the physics step's own cost. Prints it in
# microseconds of the main thread's CPU time (its scheduler statistics), so waits for a core on a
# busy machine do not count; pin the process to one core.
# Run: godot3-server --path bench/godot_peer -s peer.gd [--smashing]
extends SceneTree

var smashing = false
var cars = []
var monsters = []
var pieces = []
var frame = 0
var started = 0

# The calling thread's time on a CPU, in microseconds.
func cpu_usec():
	var f = File.new()
	if f.open("/proc/thread-self/schedstat", File.READ) != OK:
		return OS.get_ticks_usec()
	var fields = f.get_line().split(" ")
	f.close()
	return int(fields[0]) / 1000
var with_physics = 0

func box_body(kind, size, at):
	var body = kind.new()
	var shape = CollisionShape.new()
	shape.shape = BoxShape.new()
	shape.shape.extents = size * 0.5
	body.add_child(shape)
	body.translation = at
	root.add_child(body)
	return body

func car_position(k, f):
	var a = f * 0.01 + k * 0.45
	return Vector3(60.0 + cos(a) * 45.0, 0.75, 60.0 + sin(a) * 45.0)

func monster_position(k, f):
	var a = f * 0.004 + k * 3.14
	return Vector3(60.0 + cos(a) * 4.0, 1.5, 60.0 + sin(a) * 4.0)

func throw(k):
	return Vector3(sin(k * 1.7) * 2.0, 6.0, cos(k * 1.3) * 2.0)

func _init():
	smashing = "--smashing" in OS.get_cmdline_args()
	var ground = StaticBody.new()
	var plane = CollisionShape.new()
	plane.shape = PlaneShape.new()
	ground.add_child(plane)
	root.add_child(ground)
	for i in range(131):
		box_body(StaticBody, Vector3(6, 8, 6), Vector3((i % 12) * 10.0 + 5.0, 4.0, (i / 12) * 10.0 + 5.0))
	for k in range(14):
		cars.append(box_body(KinematicBody, Vector3(2, 1.5, 4), car_position(k, 0)))
	for k in range(2):
		var monster = KinematicBody.new()
		var capsule = CollisionShape.new()
		capsule.shape = CapsuleShape.new()
		capsule.shape.radius = 1.0
		capsule.shape.height = 1.0
		monster.add_child(capsule)
		monster.translation = monster_position(k, 0)
		root.add_child(monster)
		monsters.append(monster)
	for k in range(2):
		box_body(Area, Vector3(8, 4, 8), Vector3(30.0 + 60.0 * k, 2.0, 60.0))
	for k in range(18):
		pieces.append(box_body(RigidBody, Vector3(1, 1, 1), Vector3(57.0 + (k % 6) * 1.2, 0.5 + (k / 6) * 1.1, 63.0)))

func _iteration(_delta):
	frame += 1
	for k in range(cars.size()):
		cars[k].translation = car_position(k, frame)
	for k in range(monsters.size()):
		monsters[k].translation = monster_position(k, frame if smashing else 0)
	if smashing and frame % 60 == 0:
		for k in range(pieces.size()):
			pieces[k].linear_velocity += throw(k)
			pieces[k].sleeping = false
	if frame == 600:
		started = cpu_usec()
	elif frame == 3600:
		with_physics = cpu_usec() - started
		PhysicsServer.set_active(false)
		started = cpu_usec()
	elif frame == 6600:
		var without = cpu_usec() - started
		print("godot_physics_step_us=%.1f frame_with_physics_us=%.1f engine=%s smashing=%s" % [
			(with_physics - without) / 3000.0, with_physics / 3000.0,
			ProjectSettings.get_setting("physics/3d/physics_engine"), smashing])
		quit()
	return false
