# kestrel_embed_resources(<target> <folder>)
#
# Packs <folder> into a resource archive with mv_data_packer and links it into <target> as
# constant data under the symbols the archive reader looks for: gSectionResVdatData (first
# byte), gSectionResVdatEnd (one past the last) and gSectionResVdatSize (32-bit length).
# The archive is rebuilt whenever a file below the folder changes, is added or is removed.
#
# Generated resources go into the archive beside the folder's files: each generator registered
# with kestrel_resource_generator(<tool target> <input folder>) runs as
# `<tool> <input folder> <staging folder>` on a copy of the folder before it is packed.
function(kestrel_resource_generator tool input)
  set_property(GLOBAL APPEND PROPERTY KESTREL_RESOURCE_GENERATORS "${tool}|${input}")
endfunction()

# Sprite generators run as `<tool> <input folder> <sprite folder>` before the atlas step and
# write PNGs there; kestrel_atlas_packer then packs them with content/sprites into atlas pages and
# "atlasses.json". Only generators registered before kestrel_embed_resources() reach its archive.
function(kestrel_sprite_generator tool input)
  set_property(GLOBAL APPEND PROPERTY KESTREL_SPRITE_GENERATORS "${tool}|${input}")
endfunction()

function(kestrel_embed_resources target folder)
  get_filename_component(folder "${folder}" ABSOLUTE)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(archive ${out_dir}/res.vdat)
  set(assembly ${out_dir}/res_vdat.S)

  set(staging ${out_dir}/staging)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${folder}/*")
  set(sprites ${out_dir}/sprites)
  set(sprite_sources ${PROJECT_SOURCE_DIR}/content/sprites)
  file(GLOB_RECURSE sprite_inputs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/content/sprites/*")
  set(generate_commands COMMAND ${CMAKE_COMMAND} -E rm -rf ${sprites} COMMAND ${CMAKE_COMMAND} -E make_directory ${sprites})
  set(generate_depends kestrel_atlas_packer ${sprite_inputs})
  get_property(sprite_generators GLOBAL PROPERTY KESTREL_SPRITE_GENERATORS)
  foreach(generator ${sprite_generators})
    string(REPLACE "|" ";" parts "${generator}")
    list(GET parts 0 tool)
    list(GET parts 1 input)
    file(GLOB_RECURSE generator_inputs CONFIGURE_DEPENDS "${input}/*")
    list(APPEND generate_commands COMMAND ${tool} ${input} ${sprites})
    list(APPEND generate_depends ${tool} ${generator_inputs})
  endforeach()
  list(APPEND generate_commands COMMAND kestrel_atlas_packer ${sprite_sources} ${sprites} ${staging})
  get_property(generators GLOBAL PROPERTY KESTREL_RESOURCE_GENERATORS)
  foreach(generator ${generators})
    string(REPLACE "|" ";" parts "${generator}")
    list(GET parts 0 tool)
    list(GET parts 1 input)
    file(GLOB_RECURSE generator_inputs CONFIGURE_DEPENDS "${input}/*")
    list(APPEND generate_commands COMMAND ${tool} ${input} ${staging})
    list(APPEND generate_depends ${tool} ${generator_inputs})
  endforeach()
  add_custom_command(
    OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder} ${staging}
    ${generate_commands}
    COMMAND mv_data_packer ${staging} ${archive}
    DEPENDS mv_data_packer ${inputs} ${generate_depends}
    COMMENT "Packing resources of ${target}"
    VERBATIM)

  # The assembler includes the archive whole, so no compiler has to read megabytes of array
  # text. ASM sources bypass ccache, whose hash could not see a changed archive.
  file(CONFIGURE OUTPUT ${assembly} CONTENT [=[
	.section .rodata.kestrel_resources,"a",@progbits
	.balign 16
	.globl gSectionResVdatData
	.type gSectionResVdatData, @object
gSectionResVdatData:
	.incbin "@archive@"
	.globl gSectionResVdatEnd
	.type gSectionResVdatEnd, @object
gSectionResVdatEnd:
	.balign 4
	.globl gSectionResVdatSize
	.type gSectionResVdatSize, @object
	.size gSectionResVdatSize, 4
gSectionResVdatSize:
	.long gSectionResVdatEnd - gSectionResVdatData
	.section .note.GNU-stack,"",@progbits
]=] @ONLY)
  set_source_files_properties(${assembly} PROPERTIES OBJECT_DEPENDS ${archive})

  add_library(${target}_resources OBJECT ${assembly})
  add_dependencies(${target}_resources ${target}_resources_pack)
  add_custom_target(${target}_resources_pack DEPENDS ${archive})
  target_link_libraries(${target} PRIVATE ${target}_resources)
endfunction()
